/*
 * Calls the extender's commands by name through the game's general dispatcher and compares each
 * whole result, so a wrong kind of answer fails as well as a wrong value. NxGame builds a new game
 * for every test, but the calls within one test share it, and the tables of steps depend on their
 * order. Some checks look past the answers into the state the commands leave behind: the variable
 * records in game.nx, the arrays and the random stream.
 */
#include "ziz/game/extender/nvse_nx/nvse_nx_commands.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "testing/copying_save.hpp"
#include "testing/data_fixture.hpp"
#include "testing/game_fixture.hpp"
#include "ziz/game/extender/form_list_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/session/load.hpp"
#include "ziz/game/session/save.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/world/world.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;

// These three build arguments; the next three build expected answers, which are CommandResults and
// not bare values.
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r_(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
CommandResult str(std::string t) { return CommandResult{ScriptValue::str(std::move(t))}; }

// GATE gets no record in nx_parts and serves only as a bare id.
constexpr FormId ROCK = 0x00D10001, ROCK_A = 0x00D10002, ROCK_B = 0x00D10003, LIST = 0x00D10004,
                 MAN = 0x00D10005, MAN_REF = 0x00D10006, FLAT = 0x00D10007, FLAT_REF = 0x00D10008,
                 GATE = 0x00D10009;

// ROCK_A and ROCK_B share one base, which the list test needs. The two skeleton models differ in
// their folders: FLAT's path has none, and MAN's has a doubled separator before _Male, so an empty
// folder name must not be taken for a real one.
testing::DataParts nx_parts() {
  testing::DataParts p;
  p.add_record(ROCK, "STAT", {{"MODL", R"("Rocks\\Rock01.nif")"}});
  p.place(ROCK_A, ROCK, "REFR", testing::sample::CELL);
  p.place(ROCK_B, ROCK, "REFR", testing::sample::CELL);
  p.set_type(LIST, "FLST");
  p.add_record(MAN, "STAT", {{"MODL", R"("Meshes\\Characters\\\\_Male\\skeleton.nif")"}});
  p.place(MAN_REF, MAN, "REFR", testing::sample::CELL);
  p.add_record(FLAT, "STAT", {{"MODL", R"("skeleton.nif")"}});
  p.place(FLAT_REF, FLAT, "REFR", testing::sample::CELL);
  return p;
}

struct NxGame : ::testing::Test {
  testing::DataGame g{nx_parts()};
  // Without `on` the command is told that it has no calling reference, and the id 0 passed along
  // is only a filler.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  // A result without an array reads as an empty list. An array id that resolves to nothing, or to
  // an array that is no string map, fails the test too.
  std::vector<script::ArrayElement> map_of(const CommandResult& r) {
    const auto* v = std::get_if<ScriptValue>(&r.v);
    if (v == nullptr || !v->as_array()) return {};
    const auto* e = script::array_get(g.game.arrays, v->as_array()->id);
    EXPECT_TRUE(e != nullptr && e->kind == script::ArrayKind::StringMap);
    return e != nullptr ? e->entries : std::vector<script::ArrayElement>{};
  }
};

// One call with its expected answer. What a step changes stays for the steps after it.
struct Step {
  const char* name;
  std::vector<ScriptValue> args;
  std::optional<FormId> on;
  CommandResult answer;
};

TEST_F(NxGame, VariablesAreSetReadClearedAndListed) {
  // Names match without regard to case, and floats, forms and strings are kept apart: on ROCK_A
  // the float Speed goes from 5 to 6 under another spelling, and clearing it leaves the string
  // "fast" under the same name.
  const Step steps[] = {
      {"nx_setevfl", {s("Speed"), n(5)}, ROCK_A, num(0)},
      {"nx_getevfl", {s("SPEED")}, ROCK_A, num(5)},
      {"nx_getevfl", {s("Speed")}, ROCK_B, num(0)},
      {"nx_setevfl", {s("SPEED"), n(6)}, ROCK_A, num(0)},
      {"nx_setevst", {s("speed"), s("fast")}, ROCK_A, num(0)},
      {"nx_setevfo", {s("Home"), r_(ROCK_B)}, ROCK_A, num(0)},
      {"nx_getevfo", {s("home")}, ROCK_A, ref(ROCK_B)},
      {"nx_setevfo", {s("Num"), n(1234)}, ROCK_A, num(0)},  // a number is no form
      {"nx_getevfo", {s("num")}, ROCK_A, ref(0)},
      {"nx_getevst", {s("SPEED")}, ROCK_A, str("fast")},
      {"nx_setevfl", {s(""), n(1)}, ROCK_A, num(0)},  // no name: nothing kept
      {"nx_setevfl", {s("Ü"), n(9)}, ROCK_A, num(0)},
      {"nx_getevfl", {s("ü")}, ROCK_A, num(9)},
      {"nx_setevfl", {s("Speed"), n(1)}, std::nullopt, num(0)},  // no calling reference
      {"nx_getevfl", {s("Speed")}, std::nullopt, num(0)},
      {"nx_setevfl", {s("a1"), n(1)}, ROCK_B, num(0)},
      {"nx_setevfl", {s("a2"), n(2)}, ROCK_B, num(0)},
      {"nx_setevfl", {s("b"), n(3)}, ROCK_B, num(0)},
      {"nx_clrevfl", {s("A")}, ROCK_B, num(0)},          // exact key: none
      {"nx_clrevfl", {s("A"), n(1)}, ROCK_B, num(0)},    // mode other than 2: exact
      {"nx_getevfl", {s("a1")}, ROCK_B, num(1)},
      {"nx_clrevfl", {s("A"), n(2)}, ROCK_B, num(0)},    // by prefix
      {"nx_getevfl", {s("a2")}, ROCK_B, num(0)},
      {"nx_getevfl", {s("b")}, ROCK_B, num(3)},
      {"nx_clrevfl", {s("speed")}, ROCK_A, num(0)},
      {"nx_getevst", {s("speed")}, ROCK_A, str("fast")},  // another name space
      {"nx_clrevst", {s("speed"), s("2")}, ROCK_A, num(0)},
      {"nx_getevst", {s("speed")}, ROCK_A, str("")},
      {"nx_clrevfo", {s("nope")}, 0x00D1FFFF, num(0)},
  };
  for (const Step& step : steps) EXPECT_EQ(run(step.name, step.args, step.on), step.answer) << step.name;
  // The calls without a reference must not have filed a record under id 0.
  EXPECT_FALSE(g.game.nx.contains(0));
  // Only the float set as Ü is left on ROCK_A, listed in the spelling it was set with although it
  // was also read as ü.
  EXPECT_EQ(map_of(run("nx_getevflar", {}, ROCK_A)), (std::vector<script::ArrayElement>{{"Ü", n(9)}}));
  // The argument narrows the map to names that start with it, again without regard to case.
  EXPECT_EQ(map_of(run("nx_getevfoar", {s("H")}, ROCK_A)), (std::vector<script::ArrayElement>{{"Home", r_(ROCK_B)}}));
  // Clearing the last variables takes the reference's record away.
  run("nx_clrevfl", {s(""), n(2)}, ROCK_B);
  // Mode 2 with an empty prefix matches every name, so b, the last float on ROCK_B, goes and the
  // record with it.
  EXPECT_FALSE(g.game.nx.contains(ROCK_B));
  const CommandResult a = run("nx_getevstar", {}, ROCK_B), b = run("nx_getevstar", {}, ROCK_B);
  EXPECT_TRUE(map_of(a).empty());
  EXPECT_NE(a, b);  // a new array every call
  // Adding or removing a command changes this count.
  EXPECT_EQ(NVSE_NX_NAMES.size(), 17u);
  // An unknown name must come back as not handled, even with the nx_ prefix, and not as a number
  // 0.
  EXPECT_EQ(run("nx_getevfx", {s("a")}, ROCK_A), CommandResult{CommandResult::NotMine{}});
}

TEST_F(NxGame, VariablesTravelWithTheSavedGame) {
  run("nx_setevfl", {s("Speed"), n(2.5)}, ROCK_A);
  run("nx_setevfo", {s("Home"), r_(ROCK_B)}, ROCK_A);
  run("nx_setevst", {s("Tag"), s("x")}, ROCK_B);
  // GATE gains a variable and loses it again, so the saved game must hold two records, not three.
  run("nx_setevst", {s("Gone"), s("y")}, GATE);
  run("nx_clrevst", {s("gone")}, GATE);
  auto saved = testing::save_game(g.game);
  ASSERT_TRUE(saved) << saved.error().message;
  // Loading needs a world first, built from the cooked data and the saved simulation; load_game
  // then takes it over.
  auto world = testing::build_world(g.cooked->sim, g.cooked->world, saved->sim);
  ASSERT_TRUE(world);
  auto loaded = load_game(g.cooked->data, std::move(*world), GameConfig::conversion(), *saved);
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_EQ(loaded->nx, g.game.nx);
  EXPECT_EQ(loaded->nx.size(), 2u);
  // The map key is the lower-case name, while the entry keeps the script's spelling.
  EXPECT_EQ(loaded->nx.at(ROCK_A).fl.at("speed"), (NxVar<double>{"Speed", 2.5}));
}

TEST_F(NxGame, ListMembershipThroughBases) {
  // This id has no record. It stands before ROCK_B in a list, so the search has to get past a
  // member whose base cannot be found.
  const FormId OTHER = 0x00D1FFF0;
  struct Case {
    const char* what;
    std::vector<FormId> members;
    std::vector<ScriptValue> args;
    double answer;
  };
  // The answer tells how the form was matched. For 4, ROCK_A is not listed and neither is ROCK,
  // but the listed ROCK_B has ROCK as its base too.
  const Case cases[] = {
      {"the reference itself", {ROCK_A}, {r_(LIST), r_(ROCK_A)}, 1},
      {"its base in the list", {ROCK}, {r_(LIST), r_(ROCK_A)}, 2},
      {"the base of a listed reference", {ROCK_A}, {r_(LIST), r_(ROCK)}, 3},
      {"another reference of one base", {OTHER, ROCK_B}, {r_(LIST), r_(ROCK_A)}, 4},
      {"unrelated", {MAN_REF}, {r_(LIST), r_(ROCK_A)}, 0},
      {"swapped", {ROCK_A}, {r_(ROCK_A), r_(LIST)}, 0},
      {"a number for the form", {ROCK_A}, {r_(LIST), n(ROCK_A)}, 0},
      {"one argument", {ROCK_A}, {r_(LIST)}, 0},
  };
  for (const Case& c : cases) {
    // Each case replaces the whole list, so no members carry over.
    form_list_mut(g.game, LIST) = FormList(c.members.begin(), c.members.end());
    EXPECT_EQ(run("nx_isinlist", c.args), num(c.answer)) << c.what;
  }
}

TEST_F(NxGame, RandomNumbersFromTheGameStream) {
  // A maximum at or below the minimum answers the minimum without drawing. The string "9" counts
  // as 0, which is why the third call gives 0 and not 9.
  const ChaCha8 before = g.game.rng;
  EXPECT_EQ(run("nx_getrandom", {n(5), n(5)}), num(5));
  EXPECT_EQ(run("nx_getrandom", {n(7), n(3)}), num(7));
  EXPECT_EQ(run("nx_getrandom", {s("9"), n(-2)}), num(0));
  EXPECT_TRUE(g.game.rng == before);  // the stream untouched

  // The copy runs in step with the game's stream, which holds only if a call draws exactly one
  // word.
  ChaCha8 copy = g.game.rng;
  for (int i = 0; i < 50; ++i) {
    const std::uint32_t word = copy.next_u32();
    // The bounds lose their fractions, 1.9 to 1 and 3.9 to 3, which leaves three values: a word of
    // 7 gives 1 + 7 % 3 = 2.
    EXPECT_EQ(run("nx_getrandom", {n(1.9), n(3.9)}), num(1 + word % 3));
  }
  // The whole signed range: the word itself above the minimum, no division by 0.
  const double lo = -9223372036854775808.0;
  const std::uint32_t word = copy.next_u32();
  // Both bounds are clamped to the signed 64-bit limits.
  EXPECT_EQ(run("nx_getrandom", {n(-1e300), n(1e300)}),
            num(static_cast<double>(std::numeric_limits<std::int64_t>::min() + static_cast<std::int64_t>(word))));
  // NaN counts as 0, and the maximum lies below it, so the answer is 0.
  EXPECT_EQ(run("nx_getrandom", {n(std::nan("")), n(lo)}), num(0));
}

TEST_F(NxGame, SkeletonFoldersOfTheModelPath) {
  // The path answer is the last folder before the file. The skeleton check compares whole folder
  // names without regard to case; the file name, the leading Meshes and an empty name do not
  // match. A reference as second argument replaces the calling one, while a number there leaves it
  // in place.
  const Step steps[] = {
      {"nx_getskeletonpath", {}, MAN_REF, str("_Male")},
      {"nx_getskeletonpath", {}, FLAT_REF, str("")},
      {"nx_getskeletonpath", {}, std::nullopt, str("")},
      {"nx_isusingskeleton", {s("_MALE")}, MAN_REF, num(1)},
      {"nx_isusingskeleton", {s("characters")}, MAN_REF, num(1)},
      {"nx_isusingskeleton", {s("meshes")}, MAN_REF, num(0)},
      {"nx_isusingskeleton", {s("skeleton.nif")}, MAN_REF, num(0)},
      {"nx_isusingskeleton", {s("")}, MAN_REF, num(0)},
      {"nx_isusingskeleton", {s("_male"), r_(MAN_REF)}, ROCK_A, num(1)},
      {"nx_isusingskeleton", {s("rocks"), n(0)}, ROCK_A, num(1)},
      {"nx_isusingskeleton", {s("skeleton.nif")}, FLAT_REF, num(0)},
      {"nx_isusingskeleton", {s("_male")}, std::nullopt, num(0)},
  };
  for (const Step& step : steps)
    EXPECT_EQ(run(step.name, step.args, step.on), step.answer) << step.name << " " << step.args.size();
}

TEST_F(NxGame, ConversationPartner) {
  EXPECT_EQ(run("nx_getconversationpartner"), ref(0));
  g.game.dialogue = DialogueState{.actor = MAN_REF};
  EXPECT_EQ(run("nx_getconversationpartner"), ref(MAN_REF));
  // Once set, this id is answered instead of the actor's.
  g.game.dialogue->through = GATE;  // spoken through a talking activator
  EXPECT_EQ(run("nx_getconversationpartner"), ref(GATE));
}

}  // namespace
}  // namespace ziz::game
