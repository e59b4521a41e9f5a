// Text files below the game's folder: a log per calling script, plain text
// files written and read by lines, and a file of console lines run as one
// console script. Every access goes through the written-file store first.

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/result.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/extender/jip_quest_perk/jip_call.hpp"
#include "ziz/game/files/mod_files.hpp"
#include "ziz/game/runs/blocks.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"

namespace ziz::game::jip_quest_perk {

namespace {

// ReadStringFromFile looks at no more of a file than this many characters.
constexpr std::size_t READ_CHARACTER_LIMIT = 16384;
constexpr std::int64_t MAX_LOG_INDENT = 32;

}  // namespace

CommandResult mod_log_print(Call& call) {
  const std::string* text = text_arg(call.args, 1);
  const std::string source = call.game.calling_source.name.value_or(std::string());
  if (call.args.size() < 2 || text == nullptr || source.empty()) return number(0);
  std::int64_t indent = 0;
  if (const std::optional<double> k = finite_num(call.args, 0))
    indent = std::clamp<std::int64_t>(saturate_cast<std::int64_t>(*k), 0, MAX_LOG_INDENT);
  const std::string path = fmt::format("Mod Logs\\{}.log", source);
  const std::string line = fmt::format("{}{}\n", std::string(static_cast<std::size_t>(indent), '\t'), *text);
  ziz::ignore(append_game_root_text(call.game.mod_files, path, line),
              "a log line that cannot be written is lost; the script goes on");
  return number(0);
}

// Appending puts a line feed between what the file holds and the text.
CommandResult write_string(Call& call) {
  const std::string* path = text_arg(call.args, 0);
  const std::string* text = text_arg(call.args, 2);
  if (path == nullptr || text == nullptr) return number(0);
  if (truthy(call.args, 1)) return number(append_game_root_text(call.game.mod_files, *path, *text, "\n") ? 1 : 0);
  return number(write_game_root_text(call.game.mod_files, *path, *text) ? 1 : 0);
}

CommandResult read_string(Call& call) {
  const std::string* path = text_arg(call.args, 0);
  if (path == nullptr) return CommandResult{ScriptValue::str("")};
  const std::optional<std::string> file = read_game_root_text(call.game.mod_files, *path);
  // The file's bytes are the run's to pay for; past what it has left the
  // answer is that of a file that cannot be read.
  if (!file || !charge_work(call.game, file->size())) return CommandResult{ScriptValue::str("")};
  std::string_view rest = utf8_prefix(*file, READ_CHARACTER_LIMIT);
  std::vector<std::string_view> lines;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  std::int64_t first = 1;
  if (const std::optional<double> f = finite_num(call.args, 1)) first = std::max<std::int64_t>(saturate_cast<std::int64_t>(*f), 1);
  std::size_t count = lines.size();
  if (const std::optional<double> c = finite_num(call.args, 2); c && *c > 0)
    count = static_cast<std::size_t>(std::max<std::int64_t>(saturate_cast<std::int64_t>(*c), 0));
  std::string out;
  const std::size_t from = static_cast<std::size_t>(std::min<std::int64_t>(first - 1, static_cast<std::int64_t>(lines.size())));
  for (std::size_t i = from, taken = 0; i < lines.size() && taken < count; ++i, ++taken) {
    if (taken > 0) out += '\n';
    out += lines[i];
  }
  return CommandResult{ScriptValue::str(std::move(out))};
}

CommandResult run_batch(Call& call) {
  const std::string* path = text_arg(call.args, 0);
  if (path == nullptr) return number(0);
  const std::optional<std::string> file = read_game_root_text(call.game.mod_files, *path);
  if (!file || !charge_work(call.game, file->size())) return number(0);
  const FormId on = call.receiver.value_or(PLAYER_REF);
  const auto ran = run_console_text(call.game, *file, RunContext{on, std::nullopt, std::nullopt});
  return number(ran ? 1 : 0);
}

}  // namespace ziz::game::jip_quest_perk
