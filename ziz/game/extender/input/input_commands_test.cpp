/*
 * Tests the input commands at two levels. The plain tests drive call_input_command on a KeyState
 * of their own, mostly as lists of steps in which later answers rest on earlier changes, and then
 * look at the state left behind. The KeyGame tests call by name through the dispatch on a whole
 * game, which also brings in the listing commands, iscontrol and the extended key disables.
 */
#include "ziz/game/extender/input/input_commands.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "testing/command_calls.hpp"
#include "testing/data_fixture.hpp"
#include "ziz/game/extender/core_command_tables.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;

ScriptValue n(double x) { return ScriptValue::num(x); }

// One step of a script's key work: the command, its arguments and, for a
// query, what it answers.
struct Step {
  std::string_view name;
  std::vector<ScriptValue> args;
  // Commands that only act answer 0, so a step without a third value still checks its answer.
  ScriptValue answer = n(0);
};

void run_steps(KeyState& keys, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    const std::optional<ScriptValue> got = call_input_command(keys, s.name, s.args);
    // A failed ASSERT leaves only this function, so the calling test still goes on to its own
    // checks.
    ASSERT_TRUE(got.has_value()) << s.name;
    // In the message, -1 stands for no arguments and -2 for a first argument that is not a number.
    EXPECT_EQ(*got, s.answer) << s.name << " " << (s.args.empty() ? -1.0 : s.args[0].as_num() ? s.args[0].as_num()->value : -2.0);
  }
}

// A disabled key stays held underneath: with 17 held and disabled the query gives 0, but 1 when
// the second argument is 2.
TEST(InputCommands, HeldKeysAreDownUnlessDisabled) {
  KeyState keys;
  run_steps(keys, {{"holdkey", {n(17)}},
                   {"iskeypressed", {n(17)}, n(1)},
                   {"disablekey", {n(17)}},
                   {"iskeypressed", {n(17)}, n(0)},
                   {"iskeypressed", {n(17), n(2)}, n(1)},
                   {"iskeydisabled", {n(17)}, n(1)},
                   {"iscontroldisabled", {n(0)}, n(1)},  // control 0's key is 17
                   {"enablekey", {n(17)}},
                   {"releasekey", {n(17)}},
                   {"iskeypressed", {n(17)}, n(0)},
                   {"holdkey", {n(70000)}},
                   {"holdkey", {ScriptValue::str("30")}}});
  // Besides the release of 17, this shows that neither 70000 nor the text "30" was taken as a key.
  EXPECT_TRUE(keys.held_keys.empty());
}

// The keys are held as 40, 20, 30 and must come back as 20, 30, 40, so the order can't be that of
// the calls. Code 256 is the alternate of control 4, which is why disabling it also stops that
// control from counting as pressed.
TEST(InputCommands, DownKeysAreListedByKindInAscendingOrder) {
  KeyState keys;
  run_steps(keys, {{"holdkey", {n(256)}},
                   {"holdkey", {n(40)}},
                   {"holdkey", {n(20)}},
                   {"holdkey", {n(30)}},
                   {"getnumkeyspressed", {}, n(3)},
                   {"getnummousebuttonspressed", {}, n(1)},
                   {"getmousebuttonpress", {n(0)}, n(256)},
                   {"getkeypress", {n(0)}, n(20)},
                   {"getkeypress", {n(1)}, n(30)},
                   {"getkeypress", {n(2)}, n(40)},
                   {"getkeypress", {n(3)}, n(-1)},
                   {"getkeypress", {}, n(-1)},
                   {"iscontrolpressed", {n(4)}, n(1)},
                   {"disablekey", {n(256)}},
                   {"iscontrolpressed", {n(4)}, n(0)},
                   {"iscontrolpressed", {n(4), n(2)}, n(1)},
                   {"getnummousebuttonspressed", {}, n(0)},
                   {"getnummousebuttonspressed", {n(2)}, n(1)}});
}

TEST(InputCommands, KeyNames) {
  KeyState keys;
  // Dereferenced without a check, which relies on getkeyname being a listed command.
  const auto name = [&](double code) { return *call_input_command(keys, "getkeyname", std::vector{n(code)}); };
  EXPECT_EQ(name(255), ScriptValue::str("Mouse1"));
  EXPECT_EQ(name(256), ScriptValue::str("Mouse1"));
  EXPECT_EQ(name(51), ScriptValue::str(","));
  EXPECT_EQ(name(43), ScriptValue::str("\\"));
  // A gap in the table, while 70000 below is no 16-bit code at all; both give the same text.
  EXPECT_EQ(name(84), ScriptValue::str("<no key>"));
  EXPECT_EQ(name(70000), ScriptValue::str("<no key>"));
  EXPECT_EQ(*call_input_command(keys, "getkeyname", {}), ScriptValue::str("<no key>"));
}

TEST(InputCommands, ControlBindingsReadAndChange) {
  KeyState keys;
  // By default control 4 has only the alternate 256, and control 6 has key 56 and alternate 257.
  // Setting the alternate of 6 to 5 stores 261, which getaltcontrol reports as 5 and getcontrol as
  // 261, while key 56 stays. Setcontrol without a key unbinds control 3.
  run_steps(keys, {{"getcontrol", {n(4)}, n(-1)},
                   {"getcontrol", {n(4), n(1)}, n(256)},
                   {"getcontrol", {n(4), n(3)}, n(-1)},
                   {"getcontrol", {n(6), n(0.5)}, n(-1)},  // no device of its own
                   {"getcontrol", {n(4), n(1.5)}, n(-1)},
                   {"getcontrol", {n(6), n(NAN)}, n(56)},
                   {"getcontrol", {n(6), ScriptValue::str("x")}, n(56)},
                   {"getaltcontrol", {n(4)}, n(0)},
                   {"getaltcontrol", {n(6)}, n(1)},
                   {"getcontrol", {n(6)}, n(56)},
                   {"getcontrol", {n(28)}, n(-1)},
                   {"setcontrol", {n(6), n(300), n(1)}},
                   {"getaltcontrol", {n(6)}, n(44)},
                   {"setcontrol", {n(6), n(5), n(1)}},
                   {"getaltcontrol", {n(6)}, n(5)},
                   {"getcontrol", {n(6), n(1)}, n(261)},
                   {"getcontrol", {n(6)}, n(56)},
                   {"setcontrol", {n(3)}},
                   {"getcontrol", {n(3)}, n(-1)},
                   {"setcontrol", {n(28), n(5)}}});
  ASSERT_EQ(keys.bindings.size(), CONTROL_COUNT);
  // The first change filled the whole list, so controls that were never set must hold their
  // defaults.
  for (std::size_t c : {0u, 5u, 27u}) EXPECT_EQ(keys.bindings[c], default_binding(c)) << c;
  // Four setcontrol steps ran, but control 28 is past the last one and leaves no record.
  EXPECT_EQ(keys.binding_changes.size(), 3u);
  EXPECT_EQ(keys.binding_changes[0], (BindingChange{6, true, true, 300}));
  // The missing key was read as -1, whose low 16 bits are 0xFFFF.
  EXPECT_EQ(keys.binding_changes[2], (BindingChange{3, false, false, 0xFFFF}));
}

TEST(InputCommands, TapsPressesAndDisabledControls) {
  KeyState keys;
  run_steps(keys, {{"tapkey", {n(30)}},
                   {"tapcontrol", {n(4)}},  // no key: its mouse code
                   {"tapcontrol", {n(40)}},
                   {"holdcontrol", {n(0)}},
                   {"releasecontrol", {n(0)}},
                   {"disablecontrol", {n(200)}},
                   {"disablecontrol", {n(256)}},
                   {"iscontroldisabled", {n(200)}, n(0)},
                   {"disablecontrol", {n(2)}},
                   {"iscontroldisabled", {n(2)}, n(1)},
                   {"enablecontrol", {n(2)}},
                   {"iscontroldisabled", {n(2)}, n(0)}});
  // Control 40 has no binding, so its tap added nothing.
  EXPECT_EQ(keys.tapped_keys, (std::vector<std::uint16_t>{30, 256}));
  // 0x11 is 17, the default key of control 0. Hold and release are logged apart and in order.
  EXPECT_EQ(keys.control_presses, (std::vector<ControlPress>{{0x11, true}, {0x11, false}}));
  // 256 was refused and not wrapped to 0, control 2 was enabled again, and 200 is kept although
  // the query answered 0 for it.
  EXPECT_EQ(keys.disabled_controls, (std::set<std::uint8_t>{200}));
  EXPECT_FALSE(call_input_command(keys, "getcontrolx", {}).has_value());
}

// Through the table: entry 5 hands the key commands on, entry 18 lists them.
struct KeyGame : ::testing::Test {
  // GoogleTest makes a new fixture object for each test, so no key state carries over.
  testing::DataGame g{testing::DataParts{}};
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, false, 0, args);
  }
  // Copies an array answer's elements out of the game's array store so they can be compared as a
  // list. Id 0 is taken as an empty array and not looked up.
  std::vector<ScriptValue> array(const CommandResult& r) {
    const auto* v = std::get_if<ScriptValue>(&r.v);
    // An ASSERT can't be used in a function that returns a value, so the condition is tested again
    // before the pointer is used.
    EXPECT_TRUE(v != nullptr && v->as_array() != nullptr);
    std::vector<ScriptValue> out;
    if (v != nullptr && v->as_array() != nullptr && v->as_array()->id != 0)
      for (const auto& [key, value] : g.game.arrays.arrays.at(v->as_array()->id).entries) out.push_back(value);
    return out;
  }
};

TEST_F(KeyGame, HeldAndDisabledKeysThroughTheTable) {
  EXPECT_EQ(run("holdkey", {n(0x22)}), CommandResult{n(0)});
  EXPECT_EQ(command_entry_of("holdkey"), 5);
  run("holdkey", {n(0x11)});
  EXPECT_EQ(run("iskeypressed", {n(0x22)}), CommandResult{n(1)});
  EXPECT_EQ(array(run("getpressedkeys")), (std::vector<ScriptValue>{n(0x11), n(0x22)}));
  EXPECT_EQ(command_entry_of("getpressedkeys"), 18);
  // Put straight into the set, as no command does this. The next list must merge it with the held
  // keys.
  core_command_tables(g.game).keys.pressed_keys.insert(0x30);  // as a device would report it
  EXPECT_EQ(array(run("getpressedkeys")), (std::vector<ScriptValue>{n(0x11), n(0x22), n(0x30)}));

  // Disabling control 0 disables its key 0x11; control 6 has a key and a mouse button.
  run("disablecontrol", {n(0)});
  // Its key 0x38 and its button 257 both turn up in the list of disabled keys below.
  run("disablecontrol", {n(6)});
  run("disablekey", {n(0x30)});
  EXPECT_EQ(array(run("getdisabledkeys")), (std::vector<ScriptValue>{n(0x11), n(0x30), n(0x38), n(257)}));
  // 0x11 is left out because its control is disabled and 0x30 because the key is; the argument 2
  // in the next call brings both back.
  EXPECT_EQ(array(run("getpressedkeys")), (std::vector<ScriptValue>{n(0x22)}));
  EXPECT_EQ(array(run("getpressedkeys", {n(2)})), (std::vector<ScriptValue>{n(0x11), n(0x22), n(0x30)}));
}

TEST_F(KeyGame, ControlsOfKeysThroughTheTable) {
  struct Case {
    ScriptValue key;
    double bits;
  };
  // A bit of 1 means that some control is bound to the code, as key or as alternate: 256 counts
  // through control 4. Texts and codes out of range give 0.
  for (const Case& c : {Case{n(0x11), 1}, Case{n(256), 1}, Case{n(0x22), 0}, Case{ScriptValue::str("17"), 0},
                        Case{n(-1), 0}, Case{n(70000), 0}})
    EXPECT_EQ(run("iscontrol", {c.key}), CommandResult{n(c.bits)});
  // Moves control 0 from 0x11 to 0x2D, so the old key must lose its bit and the new one gain it.
  run("setcontrol", {n(0), n(0x2D)});
  EXPECT_EQ(run("iscontrol", {n(0x11)}), CommandResult{n(0)});
  EXPECT_EQ(run("iscontrol", {n(0x2D)}), CommandResult{n(1)});
  // Codes in this set add 2 to the answer. 0x2D is also bound to a control and gives 1 + 2 = 3,
  // while 0x50 gives 2 alone.
  module_state(g.game).control_keys.insert(0x2D);
  module_state(g.game).control_keys.insert(0x50);
  EXPECT_EQ(run("iscontrol", {n(0x2D)}), CommandResult{n(3)});
  EXPECT_EQ(run("iscontrol", {n(0x50)}), CommandResult{n(2)});
}

TEST_F(KeyGame, EnableKeyAlsoLiftsTheExtendedDisable) {
  auto& extended = core_command_tables(g.game).extended_key_disables;
  // The second key is there to show that enabling 0x10 leaves other keys' entries in place.
  extended = {{0x10, {1}}, {0x12, {1}}};
  run("disablekey", {n(0x10)});
  // 0x10 is 16, yet the text "16" names no key, so both entries must remain although the command
  // answers 0 as usual.
  EXPECT_EQ(run("enablekey", {ScriptValue::str("16")}), CommandResult{n(0)});
  EXPECT_EQ(extended.size(), 2u);
  run("enablekey", {n(0x10)});
  EXPECT_EQ(extended.size(), 1u);
  // One enablekey call has to clear both records: the extended entry and the plain disable made
  // above.
  EXPECT_FALSE(core_command_tables(g.game).keys.disabled_keys.contains(0x10));
}

}  // namespace
}  // namespace ziz::game
