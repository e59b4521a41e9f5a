/*
 * Turns a script's file path into a backslash-separated relative path, checks it, has the script
 * runner compile the file and then adds it to the game's registered files. The command handler
 * fails a call whose first argument isn't a string, and answers 0 when the module state is absent
 * or its stage isn't 0; only then does register_file work on the path. One command table supplies
 * both the packed names and the lookup by name.
 */
#include "ziz/game/extender/script_runner_reg/script_runner_registration.hpp"

#include <algorithm>
#include <string>

#include "ziz/base/ascii.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/extender/data_modules_state.hpp"
#include "ziz/game/files/script_runner.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/small_ops.hpp"

namespace ziz::game {

using script::CommandResult;
using script::ScriptValue;

namespace {

// 1 when the file was compiled and registered, else 0.
double register_file(Game& game, std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  // For an empty or all-separator path find_first_not_of gives npos, which min caps at the size;
  // the path ends up empty and the next test refuses it.
  path.erase(0, std::min(path.find_first_not_of('\\'), path.size()));
  const std::size_t last = path.rfind('\\');
  if (path.empty() || last == std::string::npos) return 0;
  // No part is empty, and each is a plain name under the file layer's rule
  // for a script's paths.
  if (path.back() == '\\' || path.find("\\\\") != std::string::npos || !check_relative_path({}, path)) return 0;
  const std::string_view file = std::string_view(path).substr(last + 1);
  const std::optional<std::uint8_t> kind = script_runner_kind(file);
  if (!kind) return 0;
  auto& files = data_modules_state(game).script_runner_files;
  // Duplicates are judged by file name alone, ignoring case: once Mine\gr_Hello.txt is in,
  // Other\GR_HELLO.TXT answers 0.
  const std::string folded = ascii_lowercase(file);
  for (const auto& [registered, _] : files) {
    const std::size_t cut = registered.rfind('\\');
    if (ascii_lowercase(std::string_view(registered).substr(cut == std::string::npos ? 0 : cut + 1)) == folded)
      return 0;
  }
  if (!script_runner(game, path)) return 0;
  files.emplace_back(std::move(path), *kind);
  return 1;
}

}  // namespace

namespace {

CommandResult register_sr_script(Game& game, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  if (args.empty() || !args[0].as_str()) return CommandResult{CommandResult::Failed{"RegisterSRScript needs a file path"}};
  // find leaves absent state absent, so a call while registration is closed creates nothing.
  const DataModuleState* state = game.modules.find<DataModuleState>();
  if (state == nullptr || state->script_runner_stage != 0) return CommandResult{ScriptValue::num(0)};
  return CommandResult{ScriptValue::num(register_file(game, args[0].as_str()->text))};
}

constexpr ModuleCommand COMMANDS[] = {{"registersrscript", register_sr_script}};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

constinit const CommandNames SCRIPT_RUNNER_REGISTRATION_NAMES = PACKED.names();

std::span<const ModuleCommand> script_runner_registration_command_list() { return COMMANDS; }

CommandResult script_runner_registration_command(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
