#pragma once
// The extender's script runner: plain-text script files in its scripts
// folder, read and compiled the first time a game names them and answered
// from the game's cache afterwards.

#include <expected>
#include <string>
#include <string_view>

namespace ziz::snap {
struct CompiledScript;
}

namespace ziz::game {

struct Game;

inline constexpr std::string_view SCRIPT_RUNNER_FOLDER = "nvse\\plugins\\scripts";
inline constexpr std::string_view SCRIPT_RUNNER_LABEL = "SR";
inline constexpr std::string_view SCRIPT_FILE_UNREADABLE = "the file could not be read";

// The compiled unit of the named file (kept by the game), or why there is
// none. A file is read and compiled at most once per game, whatever the
// outcome; a name that would lead out of the scripts folder reads nothing.
[[nodiscard]]
std::expected<const snap::CompiledScript*, std::string> script_runner(Game& game, std::string_view file_name);

}  // namespace ziz::game
