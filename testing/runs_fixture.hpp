#pragma once
// A cooked game whose game data holds script units compiled from text, for
// the tests of script runs, handlers and events: the scripts are compiled
// with the game's own compiler against a small library and written into the
// snapshot with the others' records.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testing/game_fixture.hpp"
#include "ziz/script/library.hpp"

namespace ziz::testing {

// A script of the fixture: its form id, editor id (also its unit name) and text.
struct ScriptSource {
  std::uint32_t id = 0;
  std::string editor_id;
  std::string text;
};

namespace runs_sample {
inline constexpr std::uint32_t RUNS_A = 0x3A1;
inline constexpr std::uint32_t RUNS_B = 0x3A2;
inline constexpr std::uint32_t RUNS_C = 0x3A3;
}  // namespace runs_sample

inline constexpr std::uint16_t OP_KILL = 0x108B;  // Kill [killer]: the fixture's one built-in function

// The interpreter tests' library with the Function block (0x7F00), Call, the
// extender's event commands and Kill.
script::ScriptLibrary runs_test_library();

// The sample game with these scripts, each a SCPT record, and three float
// globals RunsA, RunsB and RunsC (beside the sample's iJIPCCCModIndex)
// where scripts leave values for the tests to read.
// `edit` changes the game data further before it is written.
std::unique_ptr<CookedGame> cooked_game_with_scripts(const std::vector<ScriptSource>& scripts,
                                                     const std::function<void(snap::GameData&)>& edit = {});

}  // namespace ziz::testing
