#include "ziz/game/runs/compile.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/runs_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::runs_sample::RUNS_A;

class Compile : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = testing::cooked_game_with_scripts({});
  Game g = [this] {
    Game game = cooked->new_game();
    game.config.step_limit = 1000;
    return game;
  }();

  float global(FormId id) { return sim::global_value(g.sim, id).value(); }
  std::vector<event::ScriptWarning> warnings() const {
    std::vector<event::ScriptWarning> out;
    for (const LoggedEvent& e : g.event_log)
      if (const auto* w = e.event.as<event::ScriptWarning>()) out.push_back(*w);
    return out;
  }
};

TEST_F(Compile, ScriptTextBecomesAFunctionWithItsOwnId) {
  // A lambda handle restored at the first id and a package created at the
  // second: both are passed over.
  g.lambdas.push_back(LambdaEntry{std::nullopt, "Restored", nullptr, nullptr, std::nullopt, RUNTIME_SCRIPT_FIRST});
  g.lambda_handles[RUNTIME_SCRIPT_FIRST] = 0;
  g.created_packages.insert(RUNTIME_SCRIPT_FIRST + 1);

  struct Case {
    const char* source;
    std::optional<FormId> id;
    std::string warning;  // of a refused text
  };
  const Case cases[] = {
      {"scn A\nBegin Function {}\n  set RunsA to RunsA + 1\nEnd\n", RUNTIME_SCRIPT_FIRST + 2, ""},
      {"scn B\nBegin Function {}\n  set RunsA to RunsA + 10\nEnd\n", RUNTIME_SCRIPT_FIRST + 3, ""},
      {"scn C\nBegin Function {}\n  set NoSuchGlobal to 1\nEnd\n", std::nullopt, "EvaluateString: line 3: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const std::size_t before = g.event_log.size();
    const std::optional<std::uint32_t> id = compile_script_text(g, "EvaluateString", c.source);
    EXPECT_EQ(id, c.id);
    if (c.id) {
      EXPECT_EQ(g.event_log.size(), before);
      EXPECT_TRUE(g.compiled_sources.contains(*id));
      ASSERT_NE(compiled_script(g, *id), nullptr);
      EXPECT_EQ(compiled_script(g, *id)->header.unit_name, "CompileScript");
      ASSERT_NE(compiled_script(g, *id)->display_name, nullptr);
      EXPECT_EQ(*compiled_script(g, *id)->display_name, "CompileScript|SCPT");
    } else {
      ASSERT_EQ(warnings().size(), 1u);
      EXPECT_EQ(warnings()[0].source, "CompileScript");
      EXPECT_TRUE(warnings()[0].message.starts_with(c.warning)) << warnings()[0].message;
    }
  }
  // The compiled functions run like any other; no id equals a lambda handle.
  for (std::uint32_t id : {RUNTIME_SCRIPT_FIRST + 2, RUNTIME_SCRIPT_FIRST + 3}) {
    EXPECT_FALSE(g.lambda_handles.contains(id));
    ASSERT_TRUE(call_function_nested(g, ScriptValue::ref(id), {}, {}, std::nullopt, {}).has_value());
  }
  EXPECT_EQ(global(RUNS_A), 11.0f);
}

TEST_F(Compile, NoIdLeft) {
  g.next_script_id = RUNTIME_SCRIPT_END;
  EXPECT_EQ(compile_script_text(g, "CompileScript", "scn A\nBegin Function {}\nEnd\n"), std::nullopt);
  EXPECT_EQ(warnings(), (std::vector{event::ScriptWarning{"CompileScript", "CompileScript: no compiled-script ID left"}}));
}

TEST_F(Compile, ConsoleStatements) {
  struct Case {
    std::string source;
    bool ok;
    std::string error_start;  // of a failure
    float runs_a;             // after it
  };
  const Case cases[] = {
      {"set RunsA to RunsA + 1", true, "", 1},
      {"set RunsA to RunsA + 1", true, "", 2},  // the cached unit runs again
      {"set NoSuchGlobal to 1", false, "", 2},  // a compile error, remembered
      {"set NoSuchGlobal to 1", false, "", 2},
      {std::string(16385, ' '), false, "script Console source exceeds the 16 KiB safety budget", 2},
  };
  std::string first_error;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 40));
    const auto r = console_eval(g, c.source, RunContext{});
    EXPECT_EQ(r.has_value(), c.ok);
    if (!r && !c.error_start.empty()) { EXPECT_EQ(r.error(), c.error_start); }
    if (!r && c.source.starts_with("set NoSuch")) {
      // The console compile names no line, and the cache answers the same text.
      EXPECT_FALSE(r.error().starts_with("line "));
      if (first_error.empty()) first_error = r.error();
      EXPECT_EQ(r.error(), first_error);
    }
    EXPECT_EQ(global(RUNS_A), c.runs_a);
  }
  EXPECT_EQ(g.console_sources.size(), 2u);
  // A text of exactly 16384 bytes is accepted.
  EXPECT_TRUE(console_eval(g, std::string(16384, ' '), RunContext{}).has_value());
}

TEST_F(Compile, AConsoleRunThatFailsNamesTheSourceAndTheError) {
  const std::string source = "while 1\nloop";
  const auto r = console_eval(g, source, RunContext{});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), source + ": step budget of 1000 statements exceeded");
  // The failure names the unit by its name and label.
  std::vector<std::string> sources;
  for (const LoggedEvent& e : g.event_log)
    if (const auto* failure = e.event.as<event::ScriptFailure>()) sources.push_back(failure->source);
  EXPECT_EQ(sources, (std::vector<std::string>{"console|CONS"}));
}

TEST_F(Compile, TheConsoleCacheHoldsAtMost256Texts) {
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(console_eval(g, fmt::format("set RunsA to {}", i), RunContext{}));
  EXPECT_TRUE(console_eval(g, "set RunsA to 7", RunContext{}).has_value());  // cached
  EXPECT_EQ(global(RUNS_A), 7.0f);
  EXPECT_EQ(console_eval(g, "set RunsA to 1000", RunContext{}).error(),
            "script Console exceeds 256 distinct compiled sources in one game");
  EXPECT_EQ(global(RUNS_A), 7.0f);
}

// A form's variables at compile time are those of the script that its quest
// or its reference runs, and names added to that script at run time count.
constexpr FormId HOLDER_SCRIPT = 0x3A10;

TEST(CompileRemoteVariables, AQuestOrAReferenceNamesTheVariablesOfTheScriptItRuns) {
  using testing::game_sample::START_QUEST;
  const auto cooked = testing::cooked_game_with_scripts(
      {{HOLDER_SCRIPT, "HolderVars", "scn HolderVars\nshort count\nBegin Function {}\nEnd\n"}},
      [](snap::GameData& data) {
        data.quests[START_QUEST].script = HOLDER_SCRIPT;
        data.forms_by_editor_id["startquest"] = START_QUEST;
        data.base_scripts[testing::sample::ROCK] = HOLDER_SCRIPT;
        data.record_types[testing::sample::ROCK_REF] = {'R', 'E', 'F', 'R'};
        data.forms_by_editor_id["rockref"] = testing::sample::ROCK_REF;
      });
  Game g = cooked->new_game();
  g.config.step_limit = 1000;
  g.jip10.added_vars[HOLDER_SCRIPT] = {"", "extra"};

  struct Case {
    const char* source;
    bool compiles;
    float runs_a;  // after it
  };
  const Case cases[] = {
      {"set StartQuest.count to 5", true, 0},
      {"set RunsA to StartQuest.count", true, 5},
      {"set RockRef.count to 3", true, 5},
      {"set RunsA to RockRef.count", true, 3},
      {"set StartQuest.extra to 7", true, 3},
      {"set RunsA to StartQuest.extra", true, 7},
      {"set StartQuest.missing to 1", false, 7},
      // A script form holds no variables of its own: only what runs it does.
      {"set HolderVars.count to 1", false, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const auto r = console_eval(g, c.source, RunContext{});
    EXPECT_EQ(r.has_value(), c.compiles) << (r ? "" : r.error());
    EXPECT_EQ(sim::global_value(g.sim, RUNS_A).value(), c.runs_a);
  }
}

// A clone owns no record: a reference of a clone, or of a clone of a clone,
// runs the script its source was authored with, unless a script edit of the
// clone itself took it away; a chain of clones that loops reaches no script.
TEST(CompileRemoteVariables, AReferenceOfACloneNamesTheVariablesOfItsSourcesScript) {
  static constexpr FormId BASE = 0x3A20, CLONE = 0xFF000010, CLONE_OF_CLONE = 0xFF000011, EDITED = 0xFF000012,
                   LOOP_A = 0xFF000013, LOOP_B = 0xFF000014;
  const auto cooked = testing::cooked_game_with_scripts(
      {{HOLDER_SCRIPT, "HolderVars", "scn HolderVars\nshort count\nBegin Function {}\nEnd\n"}},
      [](snap::GameData& data) { data.base_scripts[BASE] = HOLDER_SCRIPT; });
  Game g = cooked->new_game();
  g.instance_parents[CLONE] = BASE;
  g.instance_parents[CLONE_OF_CLONE] = CLONE;
  g.instance_parents[EDITED] = BASE;
  g.script_overrides[EDITED] = std::nullopt;
  g.instance_parents[LOOP_A] = LOOP_B;
  g.instance_parents[LOOP_B] = LOOP_A;
  struct Case {
    FormId base;
    bool names_count;
  };
  const DataNameHost host(g);
  FormId ref = 0xFF100000;
  for (const Case& c : {Case{BASE, true}, Case{CLONE, true}, Case{CLONE_OF_CLONE, true}, Case{EDITED, false},
                        Case{LOOP_A, false}}) {
    SCOPED_TRACE(fmt::format("base {:08X}", c.base));
    g.sim.live_refs.insert_or_assign(++ref, sim::RefState{.base = c.base});
    const auto vars = host.script_variables(ref);
    ASSERT_EQ(vars.has_value(), c.names_count);
    if (c.names_count) {
      ASSERT_EQ(vars->size(), 1u);
      EXPECT_EQ(vars->front().name, "count");
    }
  }
}

TEST(CompileText, DiagnosticKindsReadWithSpaces) {
  EXPECT_EQ(diagnostic_kind_text("unknown_variable_name"), "unknown variable name");
  EXPECT_EQ(diagnostic_kind_text("syntax"), "syntax");
}

}  // namespace
}  // namespace ziz::game
