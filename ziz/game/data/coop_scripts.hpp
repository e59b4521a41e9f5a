#pragma once
// What co-op games read from compiled scripts without running them: which
// functions a script calls, which quests it names, and the doctor scripts,
// those that call SetStage and name a quest whose stage results only heal.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace ziz::snap {
struct CompiledScript;
struct GameData;
}  // namespace ziz::snap

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

inline constexpr std::uint16_t OP_SET_STAGE = 0x1039;
inline constexpr std::uint16_t OP_RESET_HEALTH = 0x1150;
inline constexpr std::uint16_t OP_RESTORE_ACTOR_VALUE = 0x1182;
inline constexpr std::uint16_t OP_REMOVE_SPELL = 0x101D;
inline constexpr std::uint16_t OP_SHOW_MESSAGE = 0x1059;

// Calls by opcode: of Call statements and of the call tokens of Set
// expressions, If conditions and stray else/elseif conditions, in the top
// statements and every block, into If arms, else lists, While and ForEach bodies.
std::map<std::uint16_t, std::uint32_t> script_opcode_counts(const snap::CompiledScript& script);

// The quests among the form entries of the script's reference list, in
// list order, repeats kept; none for a position past the script list.
std::vector<FormId> quests_of_script(const snap::GameData& data, std::uint64_t position);

std::set<FormId> build_coop_doctor_scripts(const snap::GameData& data);
// The game's doctor scripts, built from its game data the first time.
const std::set<FormId>& coop_doctor_scripts(Game& game);

inline constexpr double COOP_DOCTOR_SECONDS = 30;

// Runs the result script at `script_index` of a line the speaker says. In a
// co-op guest's game the run counts as a guest run, and a speaker whose
// script is a doctor script starts running it here for 30 seconds, unless
// it already runs.
void coop_doctor_line_set(Game& game, FormId speaker, std::size_t script_index, FormId topic, FormId info);

}  // namespace ziz::game
