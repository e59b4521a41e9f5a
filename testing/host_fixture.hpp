#pragma once
// The sample game with what the script host's tests need: the JIP LN
// function names tagged as the game's library tags them, a unit with
// declared variables and a reference list, and the expression runner.

#include <cstdint>
#include <memory>
#include <vector>

#include "testing/game_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/host/game_host.hpp"
#include "ziz/script/vm/context.hpp"

namespace ziz::testing {

// Declared variables of `host_unit()`: 1 "count" (integer), 2 "speed"
// (float), 3 "text" (string_var), 4 "list" (array_var), 5 "target" (a
// reference variable). Reference list: slot 1 the sample rock, slot 2
// the local variable 5, slot 3 an unmapped form, slot 4 the CCC global.
namespace host_var {
inline constexpr std::uint16_t COUNT = 1;
inline constexpr std::uint16_t SPEED = 2;
inline constexpr std::uint16_t TEXT = 3;
inline constexpr std::uint16_t LIST = 4;
inline constexpr std::uint16_t TARGET = 5;
}  // namespace host_var

// A unit named `name` ("HostUnit.esp" unless told).
snap::CompiledScript host_unit(std::string name = "HostUnit.esp");

// Names tagged "JIP" in the game's library, so that calls by name reach
// the JIP LN dispatcher.
void add_jip_names(snap::GameData& data, const std::vector<const char*>& names);

// The sample game, its records and `extra` records beside them.
// A function of the game's table that this system has no handler for
// (every function of its own catalogue has one): a call of it is
// reported unhandled and answers 0.
inline constexpr std::uint16_t NO_HANDLER_OPCODE = 0x1FFF;
inline constexpr const char* NO_HANDLER_NAME = "UnknownToThisGame";

std::unique_ptr<CookedGame> host_cooked_game(const std::vector<StoredRecord>& extra = {});
// Its game data alone.
snap::GameData host_game_data();

// One run over a game: its host and context.
struct HostRun {
  snap::CompiledScript unit;
  game::GameHost host;
  script::VmContext ctx;
  HostRun(game::Game& g, snap::CompiledScript u = host_unit(), game::LocalFrame frame = game::LocalFrame::own());
  script::VmResult<script::ScriptValue> eval(const script::XExpr& e);
};

// A local variable expression of the host unit, written with the letter
// its declaration wants.
script::XExpr host_var_expr(std::uint16_t index, bool float_letter = false);

}  // namespace ziz::testing
