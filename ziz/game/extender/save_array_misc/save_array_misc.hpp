#pragma once
// Entry 40 of the module table: extender names the opcode catalogue does
// not list: killing the actors that fight the player, the last saved and
// loaded games, scripts marked to run on load, the cells and map markers
// around the player, random keys and other array utilities, a call on the
// next frame, a pickpocket flag and a text transliteration.

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// A save game as the last save or load left it: its name and size in bytes.
struct SaveRecord {
  std::string name;
  std::uint64_t size = 0;
  friend bool operator==(const SaveRecord&, const SaveRecord&) = default;
};

struct SaveArrayMiscState {
  std::optional<SaveRecord> last_saved_save;
  std::optional<SaveRecord> last_loaded_save;
  std::set<FormId> scripts_marked_on_load;
  friend bool operator==(const SaveArrayMiscState&, const SaveArrayMiscState&) = default;
};

// The module's state in a game, made on first use.
SaveArrayMiscState& save_array_misc_state(Game& game);

script::CommandResult save_array_misc_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> save_array_misc_command_list();
extern const CommandNames SAVE_ARRAY_MISC_NAMES;

}  // namespace ziz::game
