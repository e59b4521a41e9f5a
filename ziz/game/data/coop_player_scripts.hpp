#pragma once
// The scripts for which a co-op guest standing where the player stands
// counts as the player. They are found by reading compiled scripts, never
// by running them: a script that ambushes, times or watches the player
// from one of its blocks, and runs for no quest that other scripts drive,
// lets a guest stand in; so do the scripts of what it enables, attacks or
// watches, and the scripts that write its owners' variables.

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "ziz/game/data/orders.hpp"

namespace ziz::script {
struct Stmt;
}
namespace ziz::snap {
struct CompiledScript;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

inline constexpr std::uint16_t OP_GET_DISTANCE = 0x1001;
inline constexpr std::uint16_t OP_START_COMBAT = 0x1016;
inline constexpr std::uint16_t OP_ENABLE = 0x1021;
inline constexpr std::uint16_t OP_GET_DEAD = 0x102E;
inline constexpr std::uint16_t OP_START_QUEST = 0x1036;
inline constexpr std::uint16_t OP_ADD_SCRIPT_PACKAGE = 0x1097;
inline constexpr std::uint16_t BLOCK_ON_TRIGGER_ENTER = 26;

// One call met in a statement list.
using CallFact = TokenCall;

// What one statement list does.
struct BlockFacts {
  std::vector<CallFact> calls;
  std::vector<FormId> written_owners;  // once per assignment to another form's variable
  bool timer_test = false;   // an If tests GameDaysPassed with an add and a ge
  bool timer_store = false;  // a local takes a value read from GameDaysPassed
  friend bool operator==(const BlockFacts&, const BlockFacts&) = default;
};

struct ScriptCoopSummary {
  std::set<FormId> referenced_quests;
  std::set<FormId> written_owners;
  std::set<FormId> started_quests;
  std::set<FormId> actor_targets;  // enabled, given a package, attacked or watched
  bool uses_quest_progress = false;
  bool player_trigger = false;
  friend bool operator==(const ScriptCoopSummary&, const ScriptCoopSummary&) = default;
};

// Appends the calls and written owners of the statements to `facts` and
// sets its timer marks; `game_days_passed` is the global's form, if any.
void collect_block_facts(std::span<const script::Stmt> statements, const snap::CompiledScript& script,
                         std::optional<FormId> game_days_passed, BlockFacts& facts);

// The summary of a script of the game data's script table; none for a
// script the table does not hold.
std::optional<std::pair<FormId, ScriptCoopSummary>> summarize_script(const Game& game,
                                                                    std::optional<FormId> game_days_passed,
                                                                    FormId script);

std::set<FormId> build_coop_player_scripts(const Game& game);
// The game data's table that the game keeps once built: the co-op player
// scripts, ascending. The game's once-only cell stores what this gives.
std::vector<FormId> data_access_table_builder(const Game& game);
// The game's set, built the first time it is asked for and then kept.
const std::set<FormId>& coop_player_scripts(Game& game);

}  // namespace ziz::game
