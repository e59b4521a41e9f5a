#include "kzr/dizaviriz/run.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "kzr/dizaviriz/report.hpp"
#include "kzr/dizaviriz/slot_text.hpp"
#include "kzr/dizaviriz/text_lines.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/save/fos/save.hpp"
#include "ziz/save/guard.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/reader.hpp"
#include "ziz/snap/sim_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace kzr::dizaviriz {

namespace fs = std::filesystem;

[[nodiscard]] std::expected<Options, UsageError> parse_command_line(std::span<const std::string> args) {
  Options o;
  std::vector<std::string> positional;
  // A folder option without its folder would send the slot elsewhere or skip
  // the install-folder guard; an empty one would mean the current folder.
  const auto folder = [&](std::size_t& i, std::optional<std::string>& into) -> std::expected<void, UsageError> {
    const std::string& name = args[i];
    if (i + 1 >= args.size() || args[i + 1].empty())
      return std::unexpected(UsageError{fmt::format("{} needs a folder", name)});
    into = args[++i];
    return {};
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--out") {
      ZIZ_TRY(folder(i, o.out));
    } else if (a == "--game") {
      ZIZ_TRY(folder(i, o.game));
    } else if (a == "--slot") {
      // A player who asked for a slot must get that slot or be told, never a
      // new slot instead.
      if (i + 1 >= args.size()) return std::unexpected(UsageError{"--slot needs a slot number"});
      const std::string& value = args[++i];
      const auto slot = ziz::parse_unsigned<std::uint32_t>(value);
      if (!slot) return std::unexpected(UsageError{fmt::format("not a slot number: {}", quote_text(value))});
      o.slot = *slot;
    } else if (a.starts_with("--")) {
      // A mistyped option is no save or cooked folder.
      return std::unexpected(UsageError{fmt::format("unknown option: {}", quote_text(a))});
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) return std::unexpected(UsageError{});
  o.save = std::move(positional[0]);
  o.cooked = std::move(positional[1]);
  return o;
}

fs::path saves_folder(const Options& options) {
  if (options.out) return path_from_text(*options.out);
  return path_from_text(options.cooked) / ".." / "saves";
}

fs::path cosave_path(const fs::path& save) {
  fs::path p = save;
  p.replace_extension("nvse");
  return p;
}

std::uint64_t find_game_plugin(const std::optional<fs::path>& game, std::string_view plugin) {
  if (!game) return 0;
  std::error_code ec;
  const std::uint64_t size = fs::file_size(*game / "Data" / path_from_text(plugin), ec);
  return ec ? 0 : size;
}

namespace {

// Limits far above any real file of each kind: what is larger is refused
// before it is read, rather than read whole into memory.
constexpr std::uint64_t MiB = 1024 * 1024;

ziz::Result<void> save_head(std::string_view head) {
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(head.data()), head.size());
  if (auto magic = ziz::save::check_fos_magic(bytes); !magic)
    return ziz::fail("not a save Quendar can read ({})", magic.error().message);
  return {};
}

constexpr ReadLimit SAVE_LIMIT{
    .kind = "a save", .max_bytes = 256 * MiB, .head_bytes = ziz::save::FOS_MAGIC_BYTES, .check_head = save_head};
constexpr ReadLimit COSAVE_LIMIT{.kind = "a co-save", .max_bytes = 256 * MiB};
constexpr ReadLimit SNAPSHOT_LIMIT{.kind = "game.snap", .max_bytes = 16 * 1024 * MiB};

// A fatal error of the run: one line on the error stream, exit code 1.
struct Fatal {
  std::string message;
};

std::unexpected<Fatal> fatal(std::string message) { return std::unexpected(Fatal{std::move(message)}); }

std::optional<fs::path> current_folder() {
  std::error_code ec;
  fs::path here = fs::current_path(ec);
  if (ec) return std::nullopt;
  return here;
}

// The game's own files are only read: no slot goes into its user folders or
// its install folder.
[[nodiscard]]
std::expected<void, Fatal> check_saves_folder(const fs::path& saves, const std::optional<std::string>& game,
                                              const ziz::save::KnownFolders& known) {
  const auto here = current_folder();
  if (auto ok = ziz::save::check_outside_game_folders(saves, known, here); !ok)
    return fatal(fmt::format("{}: {}", path_text(saves), ok.error().reason));
  if (game) {
    const std::string key = ziz::save::path_comparison_key(saves, here);
    const std::string game_key = ziz::save::path_comparison_key(path_from_text(*game), here);
    if (ziz::save::key_inside(key, game_key))
      return fatal(fmt::format("{}: it is inside the game's install folder {}", path_text(saves), *game));
  }
  return {};
}

struct Snapshot {
  ziz::snap::SimData sim;
  ziz::snap::WorldData world;
  ziz::snap::GameData game;
};

// "game.snap" read through the 64 KiB buffer in one pass, and nothing after
// its third part.
[[nodiscard]] std::expected<Snapshot, Fatal> read_snapshot(const fs::path& path) {
  const std::string where = path_text(path);
  auto file = open_for_reading(path, SNAPSHOT_LIMIT);
  if (!file) return fatal(fmt::format("{}: {} (cook the data first)", where, file.error().message));
  ziz::snap::SnapReader reader(std::make_unique<ziz::snap::FileSource>(*file));
  const auto failed = [&](const ziz::Error& e) { return fatal(fmt::format("{}: {}", where, e.message)); };
  Snapshot s;
  auto sim = ziz::snap::read_snap_part1(reader);
  if (!sim) return failed(sim.error());
  s.sim = std::move(*sim);
  auto world = ziz::snap::read_snap_part2(reader);
  if (!world) return failed(world.error());
  s.world = std::move(*world);
  auto game = ziz::snap::read_snap_part3(reader);
  if (!game) return failed(game.error());
  s.game = std::move(*game);
  if (auto end = reader.expect_end(); !end) return failed(end.error());
  return s;
}

std::string folder_name_text(const fs::path& folder) {
  const std::string name = path_text(folder.filename());
  return name.empty() || !ziz::is_valid_utf8(name) ? "?" : name;
}

[[nodiscard]] std::expected<void, Fatal> run_import(const Options& options, const RunContext& context) {
  Console& console = context.console;
  const fs::path saves = saves_folder(options);
  ZIZ_TRY(check_saves_folder(saves, options.game, context.known_folders));

  const fs::path save_path = path_from_text(options.save);
  auto save = read_file(save_path, SAVE_LIMIT);
  if (!save) return fatal(fmt::format("{}: {}", options.save, save.error().message));
  // A co-save that cannot be read is no co-save; the report says why unless
  // there is none at all (a dangling link is one that cannot be read).
  const fs::path cosave_file = cosave_path(save_path);
  const auto cosave = read_file(cosave_file, COSAVE_LIMIT);
  std::string cosave_left_out;
  if (!cosave) {
    std::error_code ec;
    if (fs::symlink_status(cosave_file, ec).type() != fs::file_type::not_found) cosave_left_out = cosave.error().message;
  }

  const fs::path cooked = path_from_text(options.cooked);
  const auto started = std::chrono::steady_clock::now();
  std::optional<const Snapshot> snapshot(ZIZ_TRY(read_snapshot(cooked / "game.snap")));
  const auto elapsed = std::chrono::steady_clock::now() - started;
  const float seconds = elapsed.count() > 0 ? std::chrono::duration<float>(elapsed).count() : 0.0f;
  // A report the player never sees is a failed run: the first text that
  // does not reach the output stream ends it.
  std::optional<std::string> unwritten;
  const auto say = [&](std::string_view text) {
    if (unwritten) return;
    if (auto written = console.out(text); !written) unwritten = written.error().message;
  };
  const auto said = [&]() -> std::expected<void, Fatal> {
    if (unwritten) return fatal(fmt::format("the report could not be written to standard output: {}", *unwritten));
    return {};
  };
  say(fmt::format("game data read in {} s\n", fixed_text(seconds, 1)));
  ZIZ_TRY(said());

  const auto bytes = [](const std::string& s) {
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  };
  std::optional<fs::path> game;
  if (options.game) game = path_from_text(*options.game);
  ImportRequest request;
  request.save = bytes(*save);
  if (cosave) request.cosave = bytes(*cosave);
  request.cosave_left_out = std::move(cosave_left_out);
  request.sim = &snapshot->sim;
  request.world = &snapshot->world;
  request.game_data = &snapshot->game;
  request.cooked = cooked;
  request.saves = saves;
  request.slot = options.slot;
  request.find_game_plugin = [&game](std::string_view plugin) { return find_game_plugin(game, plugin); };
  request.waiting = [&] { say(fmt::format("waiting for another import into {} to finish\n", path_text(saves))); };

  auto imported = context.import(request);
  if (!imported) return fatal(fmt::format("{}: {}", options.save, imported.error().message));
  for (const std::string& line : imported->lines) say(line + "\n");
  say(fmt::format("copy that folder to the Vita as ux0:data/quendar/saves/{}\n", folder_name_text(imported->slot_folder)));
  // "game.snap"'s tables go while the old slot the import replaced is
  // removed; the run ends once that removal has.
  snapshot.reset();
  return said();
}

}  // namespace

int run(std::span<const std::string> args, const RunContext& context) {
  const auto options = parse_command_line(args);
  if (!options) {
    if (!options.error().message.empty()) context.console.err(fmt::format("kzr-dizaviriz: {}\n", options.error().message));
    context.console.err(fmt::format("{}\n", USAGE));
    return 2;
  }
  if (auto done = run_import(*options, context); !done) {
    context.console.err(fmt::format("kzr-dizaviriz: {}\n", done.error().message));
    return 1;
  }
  return 0;
}

}  // namespace kzr::dizaviriz
