#include "ziz/game/functions/console/run_by_name.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/actors_fixture.hpp"
#include "ziz/base/json.hpp"
#include "ziz/game/functions/registry.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;

// ToggleWireframe is only recorded, so the arguments it is given show in
// its call record just as the runner made them.
constexpr std::uint16_t WIREFRAME = testing::TOGGLE_OPCODE_FIRST + 15;
// A name in the function table that no function carries out.
constexpr std::uint16_t NOTHING = 0x1ffe;

struct Param {
  std::string type;  // the declared type text
  script::ParamEnc kind;
};

class RunByName : public ::testing::Test {
 protected:
  testing::ActorParts parts;

  RunByName() {
    parts.add_script_library();
    parts.name_sample_items();
    parts.declare("SetGlobalTimeMultiplier", {"Float", "Integer"});
    parts.declare("AddItem", {"form", "Integer"});
    parts.data.script_library.script_var_names["anim_group"] = {{2, "Very Easy"}, {4, "Run_Fast"}, {9, "RunFast"}};
    script::FunctionEntry nothing;
    nothing.opcode = NOTHING;
    nothing.name = "NothingDoesThis";
    parts.data.script_library.functions.insert_or_assign(NOTHING, nothing);
    parts.data.script_library.opcodes_by_name.insert_or_assign("nothingdoesthis", NOTHING);
  }

  void declare_wireframe(const std::vector<Param>& params) {
    script::FunctionEntry& e = parts.data.script_library.functions.at(WIREFRAME);
    e.params.clear();
    e.param_encodings.clear();
    for (const Param& p : params) {
      e.params.push_back(script::ParamSpec{p.type, std::nullopt, p.type, false});
      e.param_encodings.push_back(p.kind);
    }
  }

  // The argument the runner made of one text, as its call record shows it,
  // or the runner's error.
  static std::string converted(Game& game, const std::string& text) {
    const std::size_t mark = game.event_log.size();
    const Result<CommandOutcome> out = run_vanilla_command_by_name(game, std::nullopt, "togglewireframe", {text}, "Test");
    if (!out) return out.error().message;
    for (std::size_t i = mark; i < game.event_log.size(); ++i)
      if (const auto* r = game.event_log[i].event.as<event::RecordedCall>())
        return r->args.empty() ? "no argument" : to_json_text(r->args[0]).value_or("?");
    return "no record";
  }
};

TEST(ConsoleNumbers, HexIds) {
  const std::pair<const char*, std::optional<FormId>> cases[] = {
      {"1A2B", 0x1a2b},      {"0x1E400", 0x1e400}, {"0X00ff", 0xff},   {"ffffffff", 0xffffffff},
      {"0x", std::nullopt},  {"x1", std::nullopt}, {"", std::nullopt}, {"123456789", std::nullopt},
      {"0x123456789", std::nullopt}, {"0x0x1", std::nullopt}, {"1g", std::nullopt}, {"-1", std::nullopt},
      {"0", 0u},
  };
  for (const auto& [text, id] : cases) EXPECT_EQ(parse_hex_id(text), id) << text;
}

TEST_F(RunByName, EachParameterKindConvertsItsText) {
  struct Case {
    Param param;
    std::string text;
    std::string arg;  // the recorded argument's JSON, or the run's error
  };
  const Param anim{"Animation Group", script::ParamEnc::Enum{"anim_group"}};
  const Param value{"Actor Value", script::ParamEnc::Enum{"actor_value"}};
  const Param axis{"Axis", script::ParamEnc::Axis{}};
  const Param text{"String", script::ParamEnc::String{}};
  const Param number{"Float", script::ParamEnc::Operand{}};
  const Param form{"ObjectID", script::ParamEnc::Operand{}};
  const Case cases[] = {
      {anim, "2", R"~({"enum":2})~"},
      {anim, "+9", R"~({"enum":9})~"},
      {anim, "\"Very_Easy\"", R"~({"enum":2})~"},
      {anim, "VERYEASY", R"~({"enum":2})~"},
      {anim, "runfast", R"~({"enum":4})~"},  // the lower code of two equal labels
      {anim, "65536", "no anim_group named 65536"},
      {anim, "-2", "no anim_group named -2"},
      {anim, "Sprint", "no anim_group named Sprint"},
      {value, "Health", R"~({"enum":16})~"},
      {value, "action_points", R"~({"enum":12})~"},
      {value, "NoSuchValue", "no actor value named NoSuchValue"},
      {axis, "", R"~("Z")~"},
      {axis, "x", R"~("X")~"},
      {axis, "yaw", R"~("Y")~"},
      {text, "\"\"two words\"\"", R"~("two words")~"},
      {text, "12", R"~("12")~"},
      {number, "1.5", "1.5"},
      {number, "7", "7.0"},
      {number, "00000007", R"~("0x00000007")~"},  // eight hex digits are a form, whatever the type
      {number, "\"7\"", R"~("7")~"},              // a quoted text is a text
      {number, "Stimpak", R"~("0x00000103 (Stimpak)")~"},
      {number, "1A2B", R"~("0x00001A2B")~"},
      {form, "12", R"~("0x00000012")~"},
      {form, "1.5", "1.5"},
      {form, "ChestRef", R"~("0x00001000 (ChestRef)")~"},
      {form, "1e-400", "0.0"},
      {form, "no such", R"~(ToggleWireframe: no form or number "no such")~"},
      {form, "nan(1)", R"~(ToggleWireframe: no form or number "nan(1)")~"},
      {form, "tab\there", R"~(ToggleWireframe: no form or number "tab\there")~"},
      {form, "del\x7f", R"~(ToggleWireframe: no form or number "del\u{7f}")~"},
      {form, std::string("nul\0x", 5), R"~(ToggleWireframe: no form or number "nul\0x")~"},
      {form, "bell\x07", R"~(ToggleWireframe: no form or number "bell\u{7}")~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param.type + " " + c.text);
    declare_wireframe({c.param});
    testing::DataGame g(parts);
    EXPECT_EQ(converted(g.game, c.text), c.arg);
  }

  // Positions without a declaration read a number before a form.
  declare_wireframe({});
  testing::DataGame g(parts);
  EXPECT_EQ(converted(g.game, "12"), "12.0");
  EXPECT_EQ(converted(g.game, "ChestRef"), R"~("0x00001000 (ChestRef)")~");
}

// Out-of-range exponents are numbers, never the hex id their digits spell,
// unless the parameter takes a form.
TEST_F(RunByName, NumbersOutOfRange) {
  struct Case {
    const char* text;
    std::string as_number;  // given to SetGlobalTimeMultiplier's Float
    std::string as_form;    // given to a form parameter
  };
  const std::string refused = "SetGlobalTimeMultiplier: time multiplier ";
  const Case cases[] = {
      {"1e400", refused + "inf refused (must be above 0)", R"~("0x0001E400")~"},
      {"-1e400", refused + "-inf refused (must be above 0)", "null"},
      {"1e-400", refused + "0 refused (must be above 0)", "0.0"},
      {"0x1E400", "123904", R"~("0x0001E400")~"},
      {"1E400", refused + "inf refused (must be above 0)", R"~("0x0001E400")~"},
  };
  declare_wireframe({{"ObjectID", script::ParamEnc::Operand{}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testing::DataGame g(parts);
    const Result<CommandOutcome> out =
        run_vanilla_command_by_name(g.game, std::nullopt, "SetGlobalTimeMultiplier", {c.text}, "Console");
    EXPECT_EQ(out ? fmt::format("{}", g.game.time_multiplier.value_or(-1)) : out.error().message, c.as_number);
    EXPECT_EQ(converted(g.game, c.text), c.as_form);
  }
}

TEST_F(RunByName, NamesOutcomesAndFailures) {
  testing::DataGame g(parts);
  Game& game = g.game;

  // The table's spelling whatever the caller's; the receiver is the call's.
  for (const char* name : {"additem", "ADDITEM"}) {
    const Result<CommandOutcome> out =
        run_vanilla_command_by_name(game, sample::CHEST_REF, name, {"Stimpak", "2"}, "Console");
    ASSERT_TRUE(out) << out.error().message;
    EXPECT_EQ(out->name, "AddItem");
    EXPECT_EQ(out->opcode, 0x1002);
    EXPECT_FALSE(out->reason);
  }
  const std::size_t before = game.event_log.size();
  const Result<CommandOutcome> unknown = run_vanilla_command_by_name(game, std::nullopt, "NoSuchCommand", {}, "Console");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message, "Script command \"NoSuchCommand\" not found.");
  // A text no parameter takes stops the run before any call.
  const Result<CommandOutcome> bad =
      run_vanilla_command_by_name(game, sample::CHEST_REF, "AddItem", {"NotAnItem", "2"}, "Console");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "AddItem: no form or number \"NotAnItem\"");
  EXPECT_EQ(game.event_log.size(), before);

  const Result<CommandOutcome> wireframe = run_vanilla_command_by_name(game, std::nullopt, "ToggleWireframe", {}, "X");
  ASSERT_TRUE(wireframe) << wireframe.error().message;
  EXPECT_EQ(wireframe->reason,
            std::optional<std::string_view>("rendering (wireframe: the renderer does not ask the GPU for its line mode)"));
}

// A call fails on any error its function reports, not only on a function
// nothing carries out, and a function nothing carries out fails on every
// call although its first alone is reported: a forwarding command would
// otherwise drop the failure without a word.
TEST_F(RunByName, EveryFailedCallFails) {
  ASSERT_EQ(vanilla_function_by_opcode(NOTHING), nullptr);
  testing::DataGame g(parts);
  Game& game = g.game;
  const Result<CommandOutcome> no_receiver = run_vanilla_command_by_name(game, std::nullopt, "IsActorsAIOff", {}, "X");
  ASSERT_FALSE(no_receiver);
  EXPECT_EQ(no_receiver.error().message, "IsActorsAIOff: no calling reference");
  const Result<CommandOutcome> bad_value =
      run_vanilla_command_by_name(game, std::nullopt, "SetGlobalTimeMultiplier", {"-2"}, "AddSpellNS");
  ASSERT_FALSE(bad_value);
  EXPECT_EQ(bad_value.error().message, "SetGlobalTimeMultiplier: time multiplier -2 refused (must be above 0)");

  std::size_t reported = 0;
  for (int i = 0; i < 2; ++i) {
    const std::size_t mark = game.event_log.size();
    const Result<CommandOutcome> out = run_vanilla_command_by_name(game, std::nullopt, "nothingdoesthis", {"1"}, "X");
    ASSERT_FALSE(out) << i;
    EXPECT_EQ(out.error().message, "NothingDoesThis: unhandled script function") << i;
    for (std::size_t e = mark; e < game.event_log.size(); ++e)
      reported += game.event_log[e].event.as<event::FunctionUnhandled>() != nullptr ? 1 : 0;
  }
  EXPECT_EQ(reported, 1u);

  // A handled call succeeds with its result.
  const Result<CommandOutcome> ok =
      run_vanilla_command_by_name(game, sample::CHEST_REF, "IsActorsAIOff", {}, "Console");
  ASSERT_TRUE(ok) << ok.error().message;
  EXPECT_EQ(ok->result, CallValue::num(0));
}

}  // namespace
}  // namespace ziz::game
