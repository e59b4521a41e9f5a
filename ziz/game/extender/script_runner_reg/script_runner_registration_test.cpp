#include "ziz/game/extender/script_runner_reg/script_runner_registration.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/data_fixture.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/extender/data_modules_state.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;
using script::CommandResult;
using script::ScriptValue;

CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }

struct Registration : ::testing::Test {
  fs::path data = fs::path(::testing::TempDir()) /
                  ("sr_registration_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  testing::DataGame g{testing::DataParts{}};

  void SetUp() override {
    fs::remove_all(data);
    fs::create_directories(data / "nvse" / "plugins" / "scripts" / "Mine");
    std::ofstream(data / "nvse" / "plugins" / "scripts" / "Mine" / "gr_Hello.txt") << "scn Hello\n";
    FileSettings s;
    s.roots = {data};
    set_file_settings(std::move(s));
  }
  void TearDown() override {
    set_file_settings(FileSettings{});
    fs::remove_all(data);
  }
  CommandResult run(std::vector<ScriptValue> args) {
    return call_function_by_name(g.game, CommandContext{}, "registersrscript", false, 0, args);
  }
};

TEST_F(Registration, ClosedRegistrationAnswersZeroAndKeepsTheGame) {
  EXPECT_EQ(run({}), CommandResult{CommandResult::Failed{"RegisterSRScript needs a file path"}});
  EXPECT_EQ(run({ScriptValue::num(1)}), CommandResult{CommandResult::Failed{"RegisterSRScript needs a file path"}});
  EXPECT_EQ(run({ScriptValue::str("")}), num(0));
  EXPECT_EQ(run({ScriptValue::str("Mine/gr_Hello.txt")}), num(0));
  EXPECT_EQ(module_state_if(g.game), nullptr);  // nothing made, nothing kept
  EXPECT_TRUE(g.game.script_runner_units.empty());
}

// Nothing in the game opens registration; a host that does gets these paths.
TEST_F(Registration, AnOpenStageChecksThePathAndRegistersOnce) {
  data_modules_state(g.game).script_runner_stage = 0;
  struct Case {
    const char* path;
    double answer;
  };
  const Case cases[] = {
      {"gr_Hello.txt", 0},           // no folder
      {"Mine\\\\gr_Hello.txt", 0},   // an empty part
      {"Mine\\..\\gr_Hello.txt", 0},
      {"Mine\\.\\gr_Hello.txt", 0},
      {"C:\\gr_Hello.txt", 0},
      {"Mine\\xx_Hello.txt", 0},     // an unknown kind
      {"Mine\\gr", 0},
      {"Mine\\gl_Missing.txt", 0},   // no such file
      {"//Mine/gr_Hello.txt", 1},
      {"Other\\GR_HELLO.TXT", 0},    // the same file name, another folder
      {"Mine\\gr_Hello.txt", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(run({ScriptValue::str(c.path)}), num(c.answer)) << c.path;
  EXPECT_EQ(data_modules_state(g.game).script_runner_files,
            (std::vector<std::pair<std::string, std::uint8_t>>{{"Mine\\gr_Hello.txt", 0}}));
}

// A part the file layer refuses for a script's paths (one that Windows
// trims into "..", a device, a trailing dot) is refused before the script
// runner is asked for the file.
TEST_F(Registration, PartsTheFileLayerRefusesAreNeverCompiled) {
  data_modules_state(g.game).script_runner_stage = 0;
  for (const char* path : {".. \\gr_Hello.txt", "Mine\\.. \\gr_Hello.txt", "Mine\\con\\gr_Hello.txt",
                           "Mine\\gr_Hello.txt.", "Mine\\gr_Hello.txt "}) {
    EXPECT_EQ(run({ScriptValue::str(path)}), num(0)) << path;
  }
  EXPECT_TRUE(g.game.script_runner_units.empty());
  EXPECT_TRUE(data_modules_state(g.game).script_runner_files.empty());
}

}  // namespace
}  // namespace ziz::game
