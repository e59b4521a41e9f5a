/*
 * Turns a script file name into a compiled unit: the lower-cased name is looked up in
 * game.script_runner_units, and only a miss goes through reading, decoding and compile_unit.
 * Success and failure alike are stored under that key, so the stored outcome answers each later
 * request.
 */
#include "ziz/game/files/script_runner.hpp"

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/log.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/runs/compile.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// The host reader is handed the path as it stands, so the name is held to
// the file layer's rule for a script's paths before anything is asked.
std::optional<FileBytes> read_script_file(std::string_view name) {
  if (!check_relative_path({}, name)) return std::nullopt;
  const std::string path = fmt::format("{}\\{}", SCRIPT_RUNNER_FOLDER, name);
  return find_mod_file_or_host(path);
}

UnitOutcome compile_file(Game& game, std::string_view name) {
  const std::optional<FileBytes> bytes = read_script_file(name);
  if (!bytes) return std::unexpected(std::string(SCRIPT_FILE_UNREADABLE));
  const std::string_view raw(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // Bytes such as "caf" followed by 0xE9 are not valid UTF-8 and are decoded as Windows-1252;
  // plain ASCII is valid UTF-8 and passes unchanged.
  const std::string text = is_valid_utf8(raw) ? std::string(raw) : decode_windows_1252(raw);
  UnitOutcome outcome = compile_unit(game, text, fmt::format("ScriptRunner\\{}", name), SCRIPT_RUNNER_LABEL);
  if (outcome) {
    for (const std::string& warning : outcome->warnings)
      log::info("ziz_game::script_runner", "script runner: compilation warning",
                {{"file", name}, {"warning", warning}});
    // Logged already, so the cached outcome does not carry them.
    outcome->warnings.clear();
  }
  return outcome;
}

}  // namespace

[[nodiscard]]
std::expected<const snap::CompiledScript*, std::string> script_runner(Game& game, std::string_view file_name) {
  const std::string key = ascii_lowercase(file_name);
  auto it = game.script_runner_units.find(key);
  if (it == game.script_runner_units.end())
    it = game.script_runner_units.emplace(key, compile_file(game, file_name)).first;
  if (!it->second) return std::unexpected(it->second.error());
  // Borrowed from the cache entry, which must outlive the caller's use of it.
  return it->second->unit.get();
}

}  // namespace ziz::game
