/*
 * Turns a copy of the game into cooked data by running a list of named steps, some built in and
 * the rest separate programs beside the cooker. run() checks the command line and hands over to
 * Cook::go(), which finds the game, settles the plugin list, makes the folders and compares the
 * manifest, in that order, because later stages read fields that earlier ones set. A loop then
 * runs the steps, and a marker file in _work/done lets a later run skip what already succeeded.
 * Fatal errors travel up as std::expected values, and run() turns them into exit code 2.
 */
#include "kzr/cooker/cook.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "kzr/cooker/achievements.hpp"
#include "kzr/cooker/game.hpp"
#include "kzr/cooker/load_order.hpp"
#include "kzr/cooker/logic.hpp"
#include "kzr/cooker/steps.hpp"
#include "kzr/cooker/steps_text.hpp"
#include "kzr/cooker/text.hpp"

namespace kzr::cooker {
namespace fs = std::filesystem;

namespace {

// A fatal error: its message alone on the error stream, exit code 2.
struct Fatal {
  std::string message;
};

// The std::unexpected<Fatal> it returns converts to a std::expected of any value type, so one
// helper serves functions that yield int, bool or nothing.
template <class... Args>
std::unexpected<Fatal> fail(fmt::format_string<Args...> f, Args&&... args) {
  return std::unexpected(Fatal{fmt::format(f, std::forward<Args>(args)...)});
}

// One run's state. sys and args are references and must outlive it. The paths and lists stay empty
// until the setup methods fill them, so the order of calls in go() matters.
struct Cook {
  System& sys;
  const std::vector<std::string>& args;
  std::vector<Step> steps;
  fs::path data;
  std::vector<std::string> plugins;
  std::optional<std::string> profile;
  std::vector<std::string> mods;
  fs::path tool_dir;
  fs::path schemas;
  fs::path out;
  fs::path done;
  fs::path logic;

  [[nodiscard]] std::expected<int, Fatal> go();
  [[nodiscard]] std::expected<void, Fatal> find_data();
  [[nodiscard]] std::expected<void, Fatal> settle_load_order();
  [[nodiscard]] std::expected<void, Fatal> make_folders();
  [[nodiscard]] std::expected<void, Fatal> check_manifest();
  // An error ends the run with exit code 2 and false ends it with 1; true also covers an optional
  // step that failed.
  [[nodiscard]] std::expected<bool, Fatal> run_step(const Step& step, size_t k, Log& log, const Filler& filler,
                                                    std::vector<std::string>& left_out);

  // Looks at the markers on disk, not at this run's results, so a run with --only can complete the
  // set. A failed optional step writes no marker, so without an older one this stays false.
  bool all_done() const {
    return std::all_of(steps.begin(), steps.end(), [&](const Step& s) { return is_file(done / path_of(s.name)); });
  }
};

std::expected<void, Fatal> Cook::find_data() {
  if (auto game = opt(args, "--game")) {
    auto d = data_dir(path_of(*game));
    if (!d) return fail("no FalloutNV.esm under {} (give the game's folder or its Data folder)", *game);
    data = *d;
  } else {
    auto d = find_game(sys);
    if (!d)
      return fail(
          "Fallout: New Vegas was not found. Give its folder: kzr-cooker --game \"C:\\...\\Fallout New "
          "Vegas\"");
    data = *d;
  }
  sys.out(fmt::format("Game: {}", path_text(data)));
  return {};
}

std::expected<void, Fatal> Cook::settle_load_order() {
  auto base = base_plugins(data);
  if (auto name = opt(args, "--profile")) {
    profile = profile_name(*name);
    if (!profile) return fail("the profile name {} must be 1-24 letters, digits, - or _", debug_quote(*name));
  }
  if (auto text = opt(args, "--mods")) {
    auto m = mod_list(data, base.present, *text);
    if (!m) return std::unexpected(Fatal{m.error()});
    mods = std::move(*m);
  }
  if (!mods.empty() && !profile)
    return fail("--mods needs --profile <name>: a mod profile is cooked apart from the plain game");
  if (!mods.empty()) sys.set_env("KZR_LOOSE_DATA", "1");
  plugins = base.present;
  plugins.insert(plugins.end(), mods.begin(), mods.end());
  sys.out(fmt::format("Plugins: {}", fmt::join(plugins, ", ")));
  if (profile) sys.out(fmt::format("Mod profile: {} ({} mods)", *profile, mods.size()));
  if (!base.missing.empty())
    sys.out(fmt::format("Not in this copy (left out): {}", fmt::join(base.missing, ", ")));
  return {};
}

std::expected<void, Fatal> Cook::make_folders() {
  tool_dir = sys.tool_dir();
  const fs::path candidates[] = {tool_dir / "schemas", tool_dir / ".." / "schemas",
                                 tool_dir / "../../../telmoor/schemas"};
  bool found = false;
  for (const auto& c : candidates) {
    if (is_dir(c / "ziz") && is_dir(c / "nif")) {
      schemas = c;
      found = true;
      break;
    }
  }
  if (!found)
    return fail("Telmoor's schemas (schemas/ziz and schemas/nif) are not next to {}", path_text(tool_dir));

  if (auto o = opt(args, "--out")) {
    out = path_of(*o);
  } else if (profile) {
    out = tool_dir / "profiles" / path_of(*profile) / "cooked";
  } else {
    out = tool_dir / "cooked";
  }
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) return fail("cannot make {}: {}", path_text(out), ec.message());

  if (profile) {
    std::string text = fmt::format("name {}\nmods {}\n", *profile, fmt::join(mods, " "));
    if (auto w = write_file(out / "profile.txt", text); !w) return fail("cannot write profile.txt: {}", w.error());
  }
  done = out / "_work" / "done";
  fs::create_directories(done, ec);
  if (ec) return fail("cannot make {}: {}", path_text(done), ec.message());
  logic = out / "_work" / "logic";
  sys.out(fmt::format("Cooked data: {}", path_text(out)));

  if (auto free = free_bytes(sys, out)) {
    sys.out(fmt::format("Free there: {:.1f} GiB (about {:.0f} GiB are needed)", double(*free) / double(1 << 30),
                        double(ROOM_NEEDED) / double(1 << 30)));
    if (*free < ROOM_NEEDED) sys.out("Warning: that may not be enough room.");
  }
  return {};
}

// Compares before it writes: the old markers go first and the new manifest replaces the old one
// last. The other way round, a run cut short in between would leave another cook's markers beside
// a manifest that matches.
std::expected<void, Fatal> Cook::check_manifest() {
  std::string text = manifest_text(data, plugins);
  fs::path file = out / "cook-manifest.txt";
  std::string old = read_text_file(file).value_or("");
  if (!old.empty() && first_lines(old) != first_lines(text)) {
    sys.out("The folder holds a cook of another copy or load order: every step runs again.");
    std::error_code ec;
    fs::remove_all(done, ec);
    fs::create_directories(done, ec);
  }
  if (auto w = write_file(file, text); !w) return fail("cannot write the manifest: {}", w.error());
  return {};
}

std::expected<bool, Fatal> Cook::run_step(const Step& step, size_t k, Log& log, const Filler& filler,
                                          std::vector<std::string>& left_out) {
  bool names_logic = std::any_of(step.args.begin(), step.args.end(),
                                 [](const std::string& a) { return a.find("{logic}") != std::string::npos; });
  // A finished cook removes the logic folder, so a step chosen later by --only or --from may find
  // it gone. The first plugin's copy stands for the whole set, and a failure to make it is fatal
  // even for an optional step.
  if (step.tool != "@logic" && names_logic && !is_file(logic / path_of(plugins.front()))) {
    sys.out("  (the logic plugins are made again first)");
    auto r = logic::write(data, logic, plugins);
    if (!r) return fail("the logic plugins: {}", r.error());
  }
  // The built-in steps below take their inputs from the fields; for them the filled arguments
  // appear only in the log.
  auto filled = filler.fill_all(step.args);
  sys.out("");
  sys.out(fmt::format("[{}/{}] {} ...", k, steps.size(), step.name));
  log.note(fmt::format("== step {} ({} {})", step.name, step.tool, fmt::join(filled, " ")));

  double start = sys.now();
  bool ok = false;
  if (step.tool == "@achievements") {
    Result<std::string> r = std::unexpected("Steam's copy of the game's achievement list is not on this PC");
    if (auto schema = achievements::schema_file(steam_dirs(sys))) r = achievements::write(*schema, out);
    const std::string& line = r ? *r : r.error();
    sys.out("  " + line);
    log.note(line);
    ok = r.has_value();
  } else if (step.tool == "@logic") {
    auto r = logic::write(data, logic, plugins);
    if (r) {
      for (const auto& line : *r) {
        sys.out("  " + line);
        log.note(line);
      }
    } else {
      sys.out("  error: " + r.error());
      log.note("error: " + r.error());
    }
    ok = r.has_value();
  } else {
    ok = run_tool(sys, tool_dir, step.tool, filled, log);
  }
  auto seconds = static_cast<float>(sys.now() - start);

  // The marker is written after success alone, so a step cut short runs again. If the write fails,
  // the cost is a repeated step.
  if (ok) {
    (void)write_file(done / path_of(step.name), fmt::format("{:.0f} s\n", seconds));
    sys.out(fmt::format("  {} done in {}", step.name, duration(seconds)));
    log.note(fmt::format("done in {:.0f} s", seconds));
    return true;
  }
  if (step.optional) {
    sys.out(fmt::format("  {} did not work; going on without it", step.name));
    left_out.push_back(step.name);
    return true;
  }
  sys.out("");
  sys.out(fmt::format("The step {} failed after {}. Its output is in {}.", step.name, duration(seconds),
                      path_text(out / "cook-log.txt")));
  sys.out("Run kzr-cooker again to go on from there (the steps done are kept).");
  return false;
}

std::expected<int, Fatal> Cook::go() {
  std::string text;
  if (auto file = opt(args, "--steps")) {
    auto r = read_text_file(path_of(*file));
    if (!r) return fail("cannot read {}: {}", *file, r.error());
    text = std::move(*r);
  } else {
    text = STEPS;
  }
  steps = parse_steps(text);
  if (has_flag(args, "--list")) {
    for (const auto& s : steps) sys.out(list_line(s));
    return 0;
  }
  if (has_flag(args, "--help") || has_flag(args, "-h")) {
    sys.out(help_text());
    return 0;
  }

  sys.out(fmt::format("Quendar cooker {}", VERSION));
  sys.out("It reads your own copy of Fallout: New Vegas and writes the data the Vita needs.");
  sys.out("");
  sys.out("");
  if (auto r = find_data(); !r) return std::unexpected(r.error());
  if (auto r = settle_load_order(); !r) return std::unexpected(r.error());
  if (auto r = make_folders(); !r) return std::unexpected(r.error());
  if (auto r = check_manifest(); !r) return std::unexpected(r.error());

  auto from = opt(args, "--from");
  auto only = opt(args, "--only");
  // A mistyped name would match no step in the loop, and the run would end as if it had worked.
  if (auto name = from ? from : only) {
    bool known = std::any_of(steps.begin(), steps.end(), [&](const Step& s) { return s.name == *name; });
    if (!known) return fail("no step named {} (kzr-cooker --list shows them)", *name);
  }

  Log log(out / "cook-log.txt");
  // The first five arguments are all text, so swapping two would compile and put wrong paths into
  // the steps.
  Filler filler(path_text(data), path_text(schemas / "ziz"), path_text(schemas / "nif"), path_text(out),
                path_text(logic), plugins);
  double start = sys.now();
  std::vector<std::string> left_out;
  bool reached = false;
  // --only picks by name, so steps that share one all run. --from skips up to the first match,
  // then `reached` lets the rest through: b and c out of a, b, c for --from b.
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    if (only) {
      if (step.name != *only) continue;
    } else if (from) {
      if (!reached && step.name != *from) continue;
      reached = true;
    }
    // Markers count in a plain run; a step chosen by --from or --only runs again despite its
    // marker.
    if (!from && !only && is_file(done / path_of(step.name))) {
      sys.out(fmt::format("[{}/{}] {}: done before", i + 1, steps.size(), step.name));
      continue;
    }
    auto r = run_step(step, i + 1, log, filler, left_out);
    if (!r) return std::unexpected(r.error());
    if (!*r) return 1;
  }
  // Kept while a marker is missing, because the step still to run may read these copies.
  if (all_done()) {
    std::error_code ec;
    fs::remove_all(logic, ec);
  }
  auto total = static_cast<float>(sys.now() - start);
  sys.out("");
  sys.out(fmt::format("The cook is done in {}.", duration(total)));
  if (!left_out.empty()) sys.out(fmt::format("Left out: {}", fmt::join(left_out, ", ")));
  if (profile) {
    sys.out(fmt::format("Copy the folder {} to the Vita as ux0:data/quendar/profiles/{}/cooked", path_text(out),
                        *profile));
  } else {
    sys.out(fmt::format("Copy the folder {} to the Vita as ux0:data/quendar/cooked", path_text(out)));
  }
  sys.out("(VitaShell: USB or FTP; leave out its _work folder).");
  return 0;
}

}  // namespace

int run(const std::vector<std::string>& args, System& sys) {
  if (const auto wrong = command_line_error(args)) {
    sys.err(*wrong);
    sys.err(usage_text());
    return 2;
  }
  Cook cook{sys, args};
  auto r = cook.go();
  if (!r) {
    sys.err(r.error().message);
    return 2;
  }
  return *r;
}

// A size that can't be read is written as 0 instead of failing, so a plugin that turns up later
// changes its line and restarts the cook.
std::string manifest_text(const fs::path& data, const std::vector<std::string>& plugins) {
  std::string text = fmt::format("data {}\nplugins {}\n", path_text(data), fmt::join(plugins, " "));
  for (const auto& p : plugins) {
    std::error_code ec;
    auto size = fs::file_size(data / path_of(p), ec);
    text += fmt::format("plugin {} {}\n", p, ec ? 0 : size);
  }
  text += fmt::format("cooker {}\n", VERSION);
  return text;
}

std::string first_lines(std::string_view manifest) {
  std::vector<std::string_view> lines;
  while (!manifest.empty()) {
    size_t nl = manifest.find('\n');
    std::string_view line = manifest.substr(0, nl);
    manifest = nl == std::string_view::npos ? std::string_view{} : manifest.substr(nl + 1);
    // The prefix "plugin" matches both the list line "plugins A B" and the size lines such as
    // "plugin A 1". The version line is dropped, so a newer cooker resumes an older cook.
    if (line.starts_with("data ") || line.starts_with("plugin")) lines.push_back(line);
  }
  return fmt::format("{}", fmt::join(lines, "\n"));
}

std::string duration(float seconds) {
  // Rounded before the unit is chosen: 59.5 becomes 60 and prints "1 min 00 s", not "60 s".
  double r = std::round(double(seconds));
  uint64_t s;
  // Written as a negation so that NaN lands here along with zero and negative values.
  if (!(r > 0)) {
    s = 0;
  } else if (r >= 18446744073709551616.0) {
    // From 2^64 upwards the conversion to uint64_t would be undefined, so the value is capped.
    s = std::numeric_limits<uint64_t>::max();
  } else {
    s = static_cast<uint64_t>(r);
  }
  if (s >= 3600) return fmt::format("{} h {:02} min", s / 3600, s % 3600 / 60);
  if (s >= 60) return fmt::format("{} min {:02} s", s / 60, s % 60);
  return fmt::format("{} s", s);
}

// Finds the number by its place, as the wording changes with the system's language: after the
// first colon, up to the next colon or bracket. "Total free bytes : 1,234 (1.2 KB)" gives 1234.
std::optional<uint64_t> parse_diskfree(std::string_view output) {
  std::string text = lossy_utf8(output);
  std::string_view line = text;
  line = line.substr(0, line.find('\n'));
  if (text.empty()) return std::nullopt;
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view number = line.substr(colon + 1);
  number = number.substr(0, number.find(':'));
  // Without this cut the digits of the rounded size would join on, and the example would give
  // 123412.
  number = number.substr(0, number.find('('));
  uint64_t value = 0;
  bool digits = false;
  for (char c : number) {
    if (c < '0' || c > '9') continue;
    digits = true;
    uint64_t d = uint64_t(c - '0');
    // Tests before multiplying, because unsigned overflow would wrap silently: value * 10 + d fits
    // exactly when value is at most (max - d) / 10.
    if (value > (std::numeric_limits<uint64_t>::max() - d) / 10) return std::nullopt;
    value = value * 10 + d;
  }
  if (!digits) return std::nullopt;
  return value;
}

std::optional<uint64_t> free_bytes(System& sys, const fs::path& folder) {
  if (!sys.windows()) return std::nullopt;
  std::error_code ec;
  // Fails for a folder that doesn't exist yet, so make_folders() creates it first. A relative path
  // becomes absolute here and so gains its drive.
  auto full = fs::canonical(folder, ec);
  if (ec) return std::nullopt;
  std::string text = path_text(full);
  // Turns \\?\C:\x into C:\x, so that the first two characters are the drive.
  if (text.starts_with("\\\\?\\")) text.erase(0, 4);
  if (text.size() < 2) return std::nullopt;
  auto output = sys.capture("fsutil", {"volume", "diskfree", text.substr(0, 2)});
  if (!output) return std::nullopt;
  return parse_diskfree(*output);
}

// Appends, so the output of earlier runs stays; a file that won't open throws nothing and leaves
// is_open() false.
Log::Log(const fs::path& file) : stream_(file, std::ios::binary | std::ios::app) {}

void Log::note(std::string_view line) {
  if (!stream_.is_open()) return;
  stream_ << line << '\n';
  // Flushed at once so that a cook cut short keeps its log.
  stream_.flush();
  // After a failed write the stream would ignore further output; clearing its state lets the next
  // line try again.
  stream_.clear();
}

bool run_tool(System& sys, const fs::path& tool_dir, const std::string& tool, const std::vector<std::string>& args,
              Log& log) {
  fs::path program = tool_dir / path_of(tool + sys.program_suffix());
  if (!is_file(program)) {
    sys.out(fmt::format("  {} is missing next to the cooker", path_text(program)));
    log.note(fmt::format("missing tool {}", path_text(program)));
    return false;
  }
  auto r = sys.run_piped(program, args, [&](std::string_view line) {
    sys.out(fmt::format("  {}", line));
    log.note(line);
  });
  // A tool that did not start is told on the screen alone, a failed wait or exit status in the log
  // alone.
  switch (r.kind) {
    case ToolRun::Kind::NotStarted:
      sys.out(fmt::format("  {} did not start: {}", tool, r.error));
      return false;
    case ToolRun::Kind::WaitFailed:
      log.note(fmt::format("{}: {}", tool, r.error));
      return false;
    case ToolRun::Kind::Exited:
      if (!r.success) log.note(fmt::format("{} ended with {}", tool, r.status));
      return r.success;
  }
  return false;
}

}  // namespace kzr::cooker
