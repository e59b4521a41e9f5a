/*
 * Drives the commands by name, as a script would, and checks both their results and the game state
 * they leave behind. CloneGame gives each of its tests a fresh game over the records that parts
 * makes; tests that need more records or several games build their own. Clone ids follow from the
 * game's counter, so a test that names ids depends on the order of its clone calls. The two cost
 * tests compare processor time between a small and a large case instead of using a fixed limit.
 */
#include "ziz/game/extender/clone_local_data/clone_local_data.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "testing/cpu_time.hpp"
#include "testing/data_fixture.hpp"
#include "testing/runs_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/extender/core_command_tables.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/session/load.hpp"
#include "ziz/game/session/save.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/equip.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/state.hpp"
#include "ziz/sim/world/state_taking.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using namespace testing::sample;

// n, r and s build a number, a reference and a string value; num and ref wrap the first two as a
// command's result, so that results can be compared whole.
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
CommandResult num(double x) { return CommandResult{n(x)}; }
CommandResult ref(FormId id) { return CommandResult{r(id)}; }

constexpr FormId GUN = 0x5F00, EFFECT = 0x5F20;

// The weapon's four numbers all differ, so a read that answers from the wrong field shows up.
testing::DataParts parts() {
  testing::DataParts p;
  p.add_record(GUN, "WEAP", {{"DATA", R"({"value":120,"health":250,"clip_size":8,"base_damage":30})"}});
  p.add_record(EFFECT, "MGEF", {});
  p.data.item_records[EFFECT] = snap::ItemData{0x10030005};
  return p;
}

// The order of the members matters: they are initialised as declared, g is built from data, and
// game refers into g.
struct CloneGame : ::testing::Test {
  testing::DataParts data = parts();
  testing::DataGame g{data};
  Game& game = g.game;
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  // Reads a field as the game sees it, through edits and clone sources, whereas field_edits.find
  // sees just the form's own entries.
  std::optional<ScriptValue> field(FormId form, std::string_view tag, std::string_view path) {
    return get_form_field(game, form, tag, path);
  }
};

// A weapon sound a script set goes with the clone, as the clone's other
// run-time data does; the one the source's record holds is its own anyway.
TEST(Clones, AClonedWeaponKeepsTheSoundsScriptsSet) {
  constexpr FormId SHOT = 0x5F10, CLICK = 0x5F11;
  testing::DataParts p = parts();
  p.set_type(SHOT, "SOUN");
  p.set_type(CLICK, "SOUN");
  testing::DataGame g{p};
  const auto run = [&](std::string_view name, std::vector<ScriptValue> args) {
    return call_function_by_name(g.game, CommandContext{}, name, false, 0, args);
  };
  EXPECT_EQ(run("setweaponsound", {r(GUN), n(2), r(SHOT)}), num(0));
  EXPECT_EQ(run("setweaponsound", {r(GUN), n(13), r(CLICK)}), num(0));
  const CommandResult made = run("tempcloneform", {r(GUN)});
  const auto* clone = std::get<ScriptValue>(made.v).as_ref();
  // Asserted, since the lines below read through the pointer.
  ASSERT_NE(clone, nullptr);
  ASSERT_NE(clone->id, 0u);
  EXPECT_EQ(run("getweaponsound", {r(clone->id), n(2)}), ref(SHOT));
  EXPECT_EQ(run("getweaponsound", {r(clone->id), n(13)}), ref(CLICK));
  // A later change to the source leaves the clone's own.
  EXPECT_EQ(run("setweaponsound", {r(GUN), n(2), r(CLICK)}), num(0));
  // Reading through to the source would give CLICK here; SHOT shows that the clone holds a copy
  // from the time it was made.
  EXPECT_EQ(run("getweaponsound", {r(clone->id), n(2)}), ref(SHOT));
}

// A sound's file and traits a script set go with its clone; later changes
// of either stay their own.
TEST(Clones, AClonedSoundKeepsTheFileAndTraitsScriptsSet) {
  constexpr FormId STEP = 0x5F12;
  testing::DataParts p = parts();
  p.add_record(STEP, "SOUN", {{"FNAM", R"("fx/step.wav")"}, {"SNDD", R"({"min_attenuation_distance":4,"priority":7})"}});
  testing::DataGame g{p};
  const auto run = [&](std::string_view name, std::vector<ScriptValue> args) {
    return call_function_by_name(g.game, CommandContext{}, name, false, 0, args);
  };
  EXPECT_EQ(run("setsoundsourcefile", {r(STEP), s("fx/run.wav")}), num(0));
  // Traits 0 and 11 are edited and 12 is left as the record has it, so the reads below cover both
  // copied edits and values found through the source.
  EXPECT_EQ(run("setsoundtraitnumeric", {r(STEP), n(0), n(125)}), num(0));
  EXPECT_EQ(run("setsoundtraitnumeric", {r(STEP), n(11), n(3)}), num(0));
  const CommandResult made = run("tempcloneform", {r(STEP)});
  const auto* clone = std::get<ScriptValue>(made.v).as_ref();
  ASSERT_NE(clone, nullptr);
  ASSERT_NE(clone->id, 0u);
  EXPECT_EQ(run("getsoundsourcefile", {r(clone->id)}), CommandResult{s("fx/run.wav")});
  EXPECT_EQ(run("getsoundtraitnumeric", {r(clone->id), n(0)}), num(125));
  EXPECT_EQ(run("getsoundtraitnumeric", {r(clone->id), n(11)}), num(3));
  EXPECT_EQ(run("getsoundtraitnumeric", {r(clone->id), n(12)}), num(7));  // the record's, through the source
  EXPECT_EQ(run("setsoundsourcefile", {r(STEP), s("fx/walk.wav")}), num(0));
  EXPECT_EQ(run("getsoundsourcefile", {r(clone->id)}), CommandResult{s("fx/run.wav")});
}

// An id is its range's first id plus the counter, and the counter moves by one for each id tried,
// in use or not. Here it goes from 0 to 1, past the used id to 3, to 4 and 5 with the low clones,
// and to 6 with the last one.
TEST(Clones, ClonesTakeTheNextFreeIdOfTheirRange) {
  testing::DataParts p = parts();
  p.set_type(0xFE000002, "MISC");  // an id the game data already uses
  testing::DataGame g{p};
  Game& game = g.game;
  const auto run = [&](std::string_view name, std::vector<ScriptValue> args, std::optional<FormId> on = {}) {
    return call_function_by_name(game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  };
  EXPECT_EQ(run("tempcloneform", {r(GUN)}), ref(0xFE000001));
  EXPECT_EQ(game.clone_sequence_floor, 1u);
  // The id in use is skipped, and counted.
  EXPECT_EQ(run("tempcloneform", {r(GUN)}), ref(0xFE000003));
  EXPECT_EQ(game.clone_sequence_floor, 3u);
  // The low range goes on from the shared counter at 3 instead of starting over, which gives
  // 0x00FE0004.
  EXPECT_EQ(run("tempcloneform", {r(GUN), n(1)}), ref(0x00FE0001 + 3));
  EXPECT_EQ(run("tempcloneform", {r(GUN), s("low")}), ref(0x00FE0001 + 4));
  // A number names no source; the receiver's base does.
  EXPECT_EQ(run("tempcloneform", {n(GUN)}), ref(0));
  // The call above answered 0 without taking an id, so the counter is still 5 and this clone is
  // 0xFE000006.
  EXPECT_EQ(run("tempcloneform", {}, PISTOL_REF), ref(0xFE000001 + 5));
  EXPECT_EQ(game.instance_parents.at(0xFE000006), PISTOL);
}

// The ranges share a counter but end at different counts: at 0x1FFFF a low clone fails while a
// high one still gets 0xFE020000.
TEST_F(CloneGame, TheCounterHasALimit) {
  game.clone_sequence_floor = CLONE_LOW_COUNTER_LIMIT;
  const CommandResult exhausted{CommandResult::Failed{"temporary clone identity space exhausted"}};
  EXPECT_EQ(run("tempcloneform", {r(GUN), n(1)}), exhausted);
  EXPECT_EQ(run("tempcloneform", {r(GUN)}), ref(0xFE000001 + CLONE_LOW_COUNTER_LIMIT));
  // One below the high limit leaves room for a single clone, 0xFE1FFFFF. After it the counter
  // stands at the limit, and the failed call does not move it.
  game.clone_sequence_floor = CLONE_COUNTER_LIMIT - 1;
  EXPECT_EQ(run("tempcloneform", {r(GUN)}), ref(0xFE000001 + CLONE_COUNTER_LIMIT - 1));
  EXPECT_EQ(run("tempcloneform", {r(GUN)}), exhausted);
  EXPECT_EQ(game.clone_sequence_floor, CLONE_COUNTER_LIMIT);
}

TEST_F(CloneGame, AClonesReadsFollowItsSourceAndItsEditsAreItsOwn) {
  set_form_field(game.field_edits, GUN, "DATA/value", n(77));
  const FormId clone = std::get<ScriptValue>(run("tempcloneform", {r(GUN)}).v).as_ref()->id;
  EXPECT_EQ(field(clone, "DATA", "value"), n(77));      // the source's edit, copied
  EXPECT_EQ(field(clone, "DATA", "clip_size"), n(8));  // the source's record
  // The weapon's record has no CRDT part, and the clone reads such a field as 0 rather than as no
  // value.
  EXPECT_EQ(field(clone, "CRDT", "critical_damage"), n(0));
  set_form_field(game.field_edits, clone, "DATA/value", n(5));
  EXPECT_EQ(field(GUN, "DATA", "value"), n(77));

  // A clone of a clone maps to the first clone and reads the authored record.
  const FormId second = std::get<ScriptValue>(run("tempcloneform", {r(clone)}).v).as_ref()->id;
  EXPECT_EQ(game.instance_parents.at(second), clone);
  // The 5 is the first clone's own edit, copied on; the 250 below is found two steps back, in the
  // record of GUN.
  EXPECT_EQ(field(second, "DATA", "value"), n(5));
  EXPECT_EQ(field(second, "DATA", "health"), n(250));

  EXPECT_EQ(run("isclonedform", {r(second)}), num(1));
  EXPECT_EQ(run("isclonedform", {}, clone), num(1));
  EXPECT_EQ(run("isclonedform", {r(GUN)}), num(0));
}

// One chain grows to 16, 17 and then 40 clones, with hops keeping count between the rounds, and is
// read at each length. A walk that gave up after fewer than 40 steps would lose the weapon's 8
// rounds and 30 damage.
TEST_F(CloneGame, ClonesOfClonesReadTheAuthoredRecordHoweverLongTheChain) {
  const auto clone_of = [&](FormId source) {
    return std::get<ScriptValue>(run("tempcloneform", {r(source)}).v).as_ref()->id;
  };
  FormId last = GUN;
  std::size_t hops = 0;
  for (const std::size_t length : {std::size_t{16}, std::size_t{17}, std::size_t{40}}) {
    for (; hops < length; ++hops) last = clone_of(last);
    EXPECT_EQ(run("getweaponcliprounds", {r(last)}), num(8)) << length;
    EXPECT_EQ(run("getattackdamage", {r(last)}), num(30)) << length;
    EXPECT_EQ(run("isclonedform", {r(last)}), num(1)) << length;
  }
  // A loop of clone entries, which no game makes, ends the walk.
  game.instance_parents.insert_or_assign(0xFE100001, 0xFE100002);
  // The two entries name each other, so a walk with no stop would never return. No record is
  // reached, and the read gives 0.
  game.instance_parents.insert_or_assign(0xFE100002, 0xFE100001);
  EXPECT_EQ(run("getweaponcliprounds", {r(0xFE100001)}), num(0));
}

// A clone takes its source's own overlay entries however they were written,
// and only those that are still there.
TEST_F(CloneGame, ACloneTakesItsSourcesEntriesWhicheverWayTheyWereWritten) {
  // Entries are written straight to the map, through insert_or_assign, the index operator, emplace
  // and erase, because a clone must find them without set_form_field having been called.
  FieldValues& values = game.field_edits.values;
  set_form_field(game.field_edits, GUN, "DATA/value", n(1));
  values.insert_or_assign(FieldKey{GUN, "DATA/health"}, n(2));
  values[FieldKey{GUN, "DNAM/reach"}] = n(3);
  values.emplace(FieldKey{GUN, "DNAM/jam_time"}, n(4));
  values.emplace(FieldKey{GUN, "DATA/value"}, n(99));           // the key holds a value: not taken
  values.insert_or_assign(FieldKey{GUN, "DATA/health"}, n(5));  // replaced
  values.insert_or_assign(FieldKey{GUN, "BPTD#0/BPTN"}, s("Head"));
  EXPECT_EQ(values.erase(FieldKey{GUN, "BPTD#0/BPTN"}), 1u);
  values.insert_or_assign(FieldKey{PISTOL, "DNAM/sight_fov"}, n(7));  // another form's
  const FormId clone = std::get<ScriptValue>(run("tempcloneform", {r(GUN)}).v).as_ref()->id;
  struct Case {
    std::string_view key;
    std::optional<ScriptValue> value;
  };
  for (const Case& c : {Case{"DATA/value", n(1)}, Case{"DATA/health", n(5)}, Case{"DNAM/reach", n(3)},
                        Case{"DNAM/jam_time", n(4)}, Case{"BPTD#0/BPTN", std::nullopt},
                        Case{"DNAM/sight_fov", std::nullopt}}) {
    // Asks for the clone's own entries; a read through field could answer from the source and hide
    // a missing copy.
    const ScriptValue* copied = game.field_edits.find(clone, c.key);
    EXPECT_EQ(copied != nullptr ? std::optional(*copied) : std::nullopt, c.value) << c.key;
  }
  // An emptied overlay leaves a later clone nothing to take.
  values.clear();
  const FormId bare = std::get<ScriptValue>(run("tempcloneform", {r(GUN)}).v).as_ref()->id;
  EXPECT_EQ(game.field_edits.find(bare, "DATA/value"), nullptr);
  EXPECT_EQ(field(bare, "DATA", "value"), n(120));
}

// The source's effect edits: the lists of added and removed effects and the
// changed numbers of its effects.
TEST_F(CloneGame, ACloneStartsWithItsSourcesEffectEdits) {
  // Four stores hold effect edits, two keyed by the form alone and two by the form with two more
  // numbers. The clone must get its own entry in each, with the rest of the key unchanged.
  AddedEffectLists lists;
  lists.front = {snap::EffectItem{.effect = 0x5F10}};
  game.added_effects[GUN] = lists;
  game.removed_effects[GUN] = {1};
  game.base_effect_overrides[{GUN, 0, 1}] = 4;
  game.added_effect_overrides[{GUN, 0, 0}] = {1, 2, 3};
  const FormId clone = std::get<ScriptValue>(run("tempcloneform", {r(GUN)}).v).as_ref()->id;
  ASSERT_TRUE(game.added_effects.contains(clone));
  EXPECT_EQ(game.added_effects.at(clone), lists);
  EXPECT_EQ(game.removed_effects.at(clone), std::set<std::uint32_t>{1});
  EXPECT_EQ((game.base_effect_overrides.at({clone, 0, 1})), 4);
  EXPECT_EQ((game.added_effect_overrides.at({clone, 0, 0})), (std::array<double, 3>{1, 2, 3}));
}

// A base effect's clone reads every flag its source has, the authored ones
// and the ones a script set, high bits too.
TEST_F(CloneGame, ABaseEffectsCloneKeepsItsWholeFlagsWord) {
  const auto flag = [&](FormId effect, double bit) { return run("getbaseeffectflag", {r(effect), n(bit)}); };
  const auto clone = [&] { return std::get<ScriptValue>(run("tempcloneform", {r(EFFECT)}).v).as_ref()->id; };
  // One clone is made before the script's change and one after it, so bit 31 must be clear in the
  // first and set in the second.
  const FormId authored = clone();
  run("setbaseeffectflag", {r(EFFECT), n(31), n(1)});
  const FormId edited = clone();
  // Bits 16, 17 and 28 lie above the low half, so a word cut to 16 bits would fail here.
  for (const double bit : {0.0, 2.0, 16.0, 17.0, 28.0}) {
    EXPECT_EQ(flag(authored, bit), num(1)) << bit;
    EXPECT_EQ(flag(edited, bit), num(1)) << bit;
  }
  EXPECT_EQ(flag(authored, 31), num(0));
  EXPECT_EQ(flag(edited, 31), num(1));
  EXPECT_EQ(flag(edited, 1), num(0));
}

// Besides its fields, an armour clone gets entries in game.playable and in the world's
// base_overrides, and these must agree with the fields.
TEST_F(CloneGame, ArmourClonesTakeTheSourcesNumbers) {
  const FormId clone = std::get<ScriptValue>(run("tempcloneform", {r(HAT)}).v).as_ref()->id;
  EXPECT_EQ(field(clone, "BMDT", "biped_flags"), n(0x6));
  EXPECT_EQ(field(clone, "DNAM", "dt"), n(2.5));
  EXPECT_TRUE(game.playable.at(clone));
  EXPECT_EQ(game.sim.base_overrides.at(clone).slot_mask, 0x6u);
}

TEST_F(CloneGame, ArmourNumbersOutsideTheFlagRangeSaturate) {
  struct Case {
    double edit;
    std::uint32_t slot_mask;
    std::uint32_t general;
  };
  // NaN and negative numbers give 0, 1e20 gives the largest value of the target, 32 bits wide for
  // the slots and 8 for the general flags, and fractions are cut. 77.9 becomes 77, or 0x4D, which
  // has bit 0x40 set and bit 0x20 clear.
  for (const Case c : {Case{std::nan(""), 0, 0}, Case{-5, 0, 0}, Case{1e20, 0xFFFFFFFFu, 0xFF}, Case{77.9, 77, 77}}) {
    SCOPED_TRACE(c.edit);
    set_form_field(game.field_edits, HAT, "BMDT/biped_flags", n(c.edit));
    set_form_field(game.field_edits, HAT, "BMDT/general_flags", n(c.edit));
    const FormId clone = std::get<ScriptValue>(run("tempcloneform", {r(HAT)}).v).as_ref()->id;
    EXPECT_EQ(field(clone, "BMDT", "general_flags"), n(c.general));
    const sim::BaseOverride& record = game.sim.base_overrides.at(clone);
    EXPECT_EQ(record.slot_mask, c.slot_mask);
    // General flag 0x20 marks power armour and 0x40 means not playable, so 0 gives a playable
    // clone and 0xFF one that is not.
    EXPECT_EQ(record.power_armour, (c.general & 0x20) != 0);
    EXPECT_EQ(game.playable.at(clone), (c.general & 0x40) == 0);
  }
}

// A clone costs its source's own entries: in a game whose overlay holds
// 200,000 edits of other forms a clone takes about what it takes in a game
// that holds a hundred.
TEST(Clones, ACloneDoesNotWalkTheEditsOfOtherForms) {
  const testing::DataParts p = parts();
  // Times a clone of GUN beside 100 edits for each other form: 100 edits in all for one form,
  // 200,000 for 2000.
  const auto per_clone = [&](FormId other_forms) {
    testing::DataGame g{p};
    set_form_field(g.game.field_edits, GUN, "DATA/value", n(77));
    for (FormId f = 0; f < other_forms; ++f)
      for (int k = 0; k < 100; ++k) set_form_field(g.game.field_edits, 0x00A00000 + f, fmt::format("XNAM/{}", k), n(k));
    const std::vector<ScriptValue> args{r(GUN)};
    FormId clone = 0;
    const auto spent = testing::cpu_time_per_call([&] {
      clone = std::get<ScriptValue>(call_function_by_name(g.game, CommandContext{}, "tempcloneform", false, 0, args).v)
                  .as_ref()
                  ->id;
    });
    // A clone that copied nothing would be cheap as well, so the copied edit is checked along with
    // the time.
    const ScriptValue* copied = g.game.field_edits.find(clone, "DATA/value");
    EXPECT_TRUE(copied != nullptr && *copied == n(77));
    return spent;
  };
  const auto few = per_clone(1);
  const auto many = per_clone(2000);
  // The larger overlay has 2,000 times the edits, so a factor of ten leaves room for noise and
  // would still expose a walk over all of them.
  EXPECT_LT(many, 10 * few) << "clones beside 200,000 edits of other forms";
}

TEST_F(CloneGame, TheCloneAndTheCounterSurviveSaveAndLoad) {
  const FormId clone = std::get<ScriptValue>(run("tempcloneform", {r(GUN)}).v).as_ref()->id;
  // A second clone puts the counter at 2, so a count lost in the save would show in the next id.
  run("tempcloneform", {r(GUN)});
  auto saved = save_game_taking_refs(game);
  ASSERT_TRUE(saved) << saved.error().message;
  // The world is rebuilt from the save first, because load_game takes it by move.
  auto world = sim::build_world_taking_refs(g.cooked->sim, g.cooked->world, saved->sim);
  ASSERT_TRUE(world);
  auto loaded = load_game(g.cooked->data, std::move(*world), GameConfig::verification(), *saved);
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_EQ(loaded->clone_sequence_floor, 2u);
  EXPECT_EQ(loaded->instance_parents.at(clone), GUN);
  const CommandResult next = call_function_by_name(*loaded, CommandContext{}, "tempcloneform", false, 0, {r(GUN)});
  EXPECT_EQ(next, ref(0xFE000003));
}

// A script that clones the newest clone again and again (`let x :=
// TempCloneForm x` in a loop): each clone costs the same at the end of a
// chain of 4,000 as at the end of a chain of 100, and the newest still reads
// the weapon's record.
TEST(Clones, CloningTheNewestCloneCostsTheSameAtAnyDepth) {
  constexpr FormId CLONE_CHAIN = 0x9A00;
  // The script clones x n times, each time from the clone it has just made, and returns the
  // newest, so one call from here builds a whole chain.
  const std::unique_ptr<testing::CookedGame> cooked = testing::cooked_game_with_scripts({
      {CLONE_CHAIN, "CloneChain",
       "scn CloneChain\nref x\nint n\nint i\nBegin Function {x, n}\n  while i < n\n"
       "    let x := TempCloneForm x\n    let i += 1\n  loop\n  SetFunctionValue x\nEnd\n"},
  });
  const auto per_clone = [&](int depth) {
    Game game = cooked->new_game();
    game.config.step_limit = 100000;
    const auto chain = [&](FormId from, int count) {
      const UdfResult made =
          call_function_nested(game, r(CLONE_CHAIN), {}, {r(from), n(count)}, std::nullopt, NestedCallContext{});
      EXPECT_TRUE(made && made->as_ref() != nullptr) << (made ? "" : made.error());
      return made && made->as_ref() != nullptr ? made->as_ref()->id : FormId{0};
    };
    const FormId deep = chain(PISTOL, depth);
    // Growing the chain to its depth is left out of the time; just the 300 clones added at its end
    // are measured.
    const auto start = testing::process_cpu_time();
    const FormId newest = chain(deep, 300);
    const auto spent = testing::process_cpu_time() - start;
    EXPECT_EQ(game.instance_parents.size(), static_cast<std::size_t>(depth) + 300);
    const auto clip = [&](FormId form) {
      return call_function_by_name(game, CommandContext{}, "getweaponcliprounds", false, 0, {r(form)});
    };
    EXPECT_EQ(clip(newest), clip(PISTOL));
    return spent;
  };
  const auto shallow = per_clone(100);
  const auto deep = per_clone(4000);
  // The deep chain is 40 times as long, so a cost that grew in step with depth would exceed a
  // factor of four.
  EXPECT_LT(deep, 4 * testing::at_least_a_tick(shallow));
}

// Chains that a script built in any order, and those that close into a
// loop, read the same before a save and after the load.
TEST_F(CloneGame, ChainsOfClonesComeBackWithALoadedGame) {
  const auto clone_of = [&](FormId source) {
    return std::get<ScriptValue>(run("tempcloneform", {r(source)}).v).as_ref()->id;
  };
  // The first clone names an id that later clones take: its chain ends only
  // once they are made. The fourth is a clone of itself.
  EXPECT_EQ(clone_of(0xFE000003), 0xFE000001u);
  EXPECT_EQ(clone_of(GUN), 0xFE000002u);
  // Completes the first chain: 0xFE000001 now leads to 0xFE000003, then 0xFE000002, then GUN.
  EXPECT_EQ(clone_of(0xFE000002), 0xFE000003u);
  // The source named is the very id that the counter hands out next, so the new clone becomes its
  // own source.
  EXPECT_EQ(clone_of(0xFE000004), 0xFE000004u);
  FormId newest = 0xFE000001;
  for (int i = 0; i < 40; ++i) newest = clone_of(newest);
  const auto check = [&](Game& at) {
    const auto read = [&](FormId form) {
      return call_function_by_name(at, CommandContext{}, "getweaponcliprounds", false, 0, {r(form)});
    };
    for (const FormId form : {0xFE000001u, 0xFE000003u, newest}) EXPECT_EQ(read(form), num(8)) << form;
    // A clone of itself reaches no record and reads 0, yet it has an entry in instance_parents and
    // so counts as a clone.
    EXPECT_EQ(read(0xFE000004), num(0));
    EXPECT_EQ(call_function_by_name(at, CommandContext{}, "isclonedform", false, 0, {r(0xFE000004)}), num(1));
  };
  check(game);
  auto saved = save_game_taking_refs(game);
  ASSERT_TRUE(saved) << saved.error().message;
  auto world = sim::build_world_taking_refs(g.cooked->sim, g.cooked->world, saved->sim);
  ASSERT_TRUE(world);
  auto loaded = load_game(g.cooked->data, std::move(*world), GameConfig::verification(), *saved);
  ASSERT_TRUE(loaded) << loaded.error().message;
  check(*loaded);
}

TEST_F(CloneGame, TheWorldSeesAClonesItemThroughTheBaseItCopies) {
  const auto clone_of = [&](FormId source) {
    return std::get<ScriptValue>(run("tempcloneform", {r(source)}).v).as_ref()->id;
  };
  // A clone of a clone of the pistol is a pistol to the world: it can be worn.
  const FormId second = clone_of(clone_of(PISTOL));
  EXPECT_EQ(sim::base_data(game.sim, second), sim::base_data(game.sim, PISTOL));
  ASSERT_TRUE(sim::add_item(game.sim, 0x14, second, 1, sim::AddCondition::keep()));
  const auto worn = sim::equip_item(game.sim, 0x14, second, {}, false);
  EXPECT_TRUE(worn) << worn.error().message();
  // A clone of a form that is no item stays out of inventories.
  const FormId rock = clone_of(ROCK);
  EXPECT_FALSE(sim::add_item(game.sim, 0x14, rock, 1, sim::AddCondition::keep()));
  // The fallback of -1 tells a failed count from a true 0.
  EXPECT_EQ(sim::item_count(game.sim, 0x14, rock).value_or(-1), 0);
}

TEST_F(CloneGame, ModLocalDataIsOneStoreWithLowerCasedKeys) {
  EXPECT_EQ(run("setmodlocaldata", {s("Ὀδυσσεύς ΣΟΦΟΣ"), n(3)}), num(1));
  // The last Σ of ΣΟΦΟΣ becomes ς, the form used at the end of a word, which mapping letters one
  // by one would miss.
  EXPECT_EQ(core_command_tables(game).mod_local_data.begin()->first, "ὀδυσσεύς σοφος");
  EXPECT_EQ(run("getmodlocaldata", {s("ὀΔΥΣΣΕΎΣ σοφος")}), num(3));
  run("setmodlocaldata", {s("Key")});
  EXPECT_EQ(run("modlocaldataexists", {s("KEY")}), num(1));
  EXPECT_EQ(run("getmodlocaldata", {s("key")}), num(0));
  run("setmodlocaldata", {s("text"), s("kept")});
  EXPECT_EQ(run("getmodlocaldata", {s("TEXT")}), CommandResult{s("kept")});
  EXPECT_EQ(run("removemodlocaldata", {s("key")}), num(1));
  EXPECT_EQ(run("removemodlocaldata", {s("key")}), num(0));
  // An absent key reads 0, as does one stored without a value; modlocaldataexists tells them
  // apart.
  EXPECT_EQ(run("getmodlocaldata", {s("absent")}), num(0));
  const CommandResult all = run("getallmodlocaldata");
  const auto& entry = game.arrays.arrays.at(std::get<ScriptValue>(all.v).as_array()->id);
  EXPECT_EQ(entry.kind, script::ArrayKind::StringMap);
  // The Greek key and "text" remain; "key" was removed, and reading "absent" did not create it.
  EXPECT_EQ(entry.entries.size(), 2u);
}

TEST(UserTime, FieldsOfTheLocalCivilTime) {
  using namespace std::chrono;
  // Sunday 2026-03-01 23:30:15.250 UTC.
  const auto t = sys_days{2026y / March / 1} + 23h + 30min + 15s + 250ms;
  EXPECT_EQ(user_time(t, seconds{0}), (UserTime{2026, 3, 0, 1, 23, 30, 15, 250}));
  EXPECT_EQ(user_time(t, hours{2}), (UserTime{2026, 3, 1, 2, 1, 30, 15, 250}));  // Monday in the zone
  // An hour back from midnight lands on Saturday, 28 February, and the 999999 ns beyond the last
  // millisecond are cut, not rounded up to 1000.
  EXPECT_EQ(user_time(sys_days{2026y / March / 1} + 999ms + 999999ns, -hours{1}), (UserTime{2026, 2, 6, 28, 23, 0, 0, 999}));
}

TEST_F(CloneGame, InventoryReferenceQueries) {
  // The hats are added twice with different conditions, and the query must still answer with a
  // single reference.
  ASSERT_TRUE(sim::add_item(game.sim, CHEST_REF, HAT, 1, sim::AddCondition::keep()));
  ASSERT_TRUE(sim::add_item(game.sim, CHEST_REF, HAT, 2, sim::AddCondition::set(0.5f)));
  const CommandResult first = run("getinvrefsforitem", {r(HAT)}, CHEST_REF);
  const auto& arr = game.arrays.arrays.at(std::get<ScriptValue>(first.v).as_array()->id);
  ASSERT_EQ(arr.entries.size(), 1u);
  const FormId hat = arr.entries[0].second.as_ref()->id;
  // Asking again must give the same reference and leave this count unchanged, so repeated queries
  // do not pile up pairs.
  const std::size_t pairs = game.temp_inventory_refs.size();
  const CommandResult again = run("getinvrefsforitem", {r(HAT)}, CHEST_REF);
  EXPECT_EQ(game.arrays.arrays.at(std::get<ScriptValue>(again.v).as_array()->id).entries[0].second, r(hat));
  EXPECT_EQ(game.temp_inventory_refs.size(), pairs);
  const CommandResult none = run("getinvrefsforitem", {r(HOLOTAPE)}, CHEST_REF);
  EXPECT_TRUE(game.arrays.arrays.at(std::get<ScriptValue>(none.v).as_array()->id).entries.empty());

  // The new reference stands for the hat in the chest. The chest is a placed reference without
  // such a pair, so both queries answer 0 for it.
  EXPECT_EQ(run("isinventoryref", {}, hat), num(1));
  EXPECT_EQ(run("isinventoryref", {}, CHEST_REF), num(0));
  EXPECT_EQ(run("isequipped", {}, hat), num(0));
  EXPECT_EQ(run("isequipped", {}, CHEST_REF), num(0));
  sim::Inventory& inv = **sim::inventory_mut(game.sim, CHEST_REF);
  // Equipping by hand takes two steps: the flag on the stack, then the sync of the equipped index,
  // which is what isequipped searches.
  inv.items.at(HAT).front().extra.equipped = true;
  sim::sync_equipped_index(inv, HAT);
  EXPECT_EQ(run("isequipped", {}, hat), num(1));
}

}  // namespace
}  // namespace ziz::game
