#pragma once
// The program's run: its command line, reading the save, its co-save and
// "game.snap", the import, and what it prints.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kzr/dizaviriz/driver.hpp"
#include "kzr/dizaviriz/platform.hpp"
#include "ziz/save/known_folders.hpp"

namespace kzr::dizaviriz {

inline constexpr std::string_view USAGE =
    "usage: kzr-dizaviriz <save.fos> <cooked dir> [--out <saves dir>] [--slot <n>] [--game <Fallout New Vegas dir>]";

struct Options {
  std::string save;
  std::string cooked;
  std::optional<std::string> out;
  std::optional<std::uint32_t> slot;
  std::optional<std::string> game;
  friend bool operator==(const Options&, const Options&) = default;
};

// A wrong command line: a line naming what is wrong (empty when only the
// number of arguments is), shown above the usage line.
struct UsageError {
  std::string message;
  friend bool operator==(const UsageError&, const UsageError&) = default;
};

[[nodiscard]] std::expected<Options, UsageError> parse_command_line(std::span<const std::string> args);

// `--out`, else "<cooked>/../saves" as written.
std::filesystem::path saves_folder(const Options& options);
// The save with its extension replaced by "nvse", or "nvse" added.
std::filesystem::path cosave_path(const std::filesystem::path& save);
// The size of "<game>/Data/<plugin>", 0 without a game folder or such a file.
std::uint64_t find_game_plugin(const std::optional<std::filesystem::path>& game, std::string_view plugin);

using ImportFn = std::function<ziz::Result<ImportResult>(const ImportRequest&)>;

struct RunContext {
  Console& console;
  // The user folders of the original game, which the importer never writes into.
  const ziz::save::KnownFolders& known_folders;
  ImportFn import = import_save;
};

// The whole run; the result is the exit code: 0 done, 1 failed, 2 a wrong
// command line.
int run(std::span<const std::string> args, const RunContext& context);

}  // namespace kzr::dizaviriz
