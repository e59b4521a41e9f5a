#pragma once
// Entry 66 of the module table: extender commands of no plugin family:
// user-defined functions compiled from script files, the string-setting
// commands, package, quest, eyes and actor-flag setters, menu and control
// shortcuts, and the print and documentation commands, which have nowhere
// to print to here.

#include <optional>
#include <string>
#include <string_view>

#include "ziz/base/hash.hpp"
#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_rest_command_list();
extern const CommandNames NVSE_REST_NAMES;

struct NvseRestState {
  // Script files compiled into functions: lower-case path below the game
  // folder -> the function, none for a file that did not compile.
  HashMap<std::string, std::optional<FormId>> udf_cache;
  friend bool operator==(const NvseRestState&, const NvseRestState&) = default;
};

// The module's state in a game, made on first use.
NvseRestState& nvse_rest_state(Game& game);

script::CommandResult nvse_rest_commands(Game& game, const DispatchCall& call);

// The path of a user-defined function file below "nvse\user_defined_functions",
// lower case with '\' between its parts; none for a drive, a leading
// separator, a NUL, or ".." that climbs above the game folder.
std::optional<std::string> udf_file_path(std::string_view text);

// Sets bits 16-31 (`high`) or 0-15 of an actor base's ACBS flags from the
// low 16 bits of `value`, keeping the other half, in the game's flags
// overrides and the record-edit overlay.
void set_actor_base_flags_half(Game& game, FormId base, std::uint32_t value, bool high);

}  // namespace ziz::game
