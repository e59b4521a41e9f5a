/*
 * Turns script arguments into typed values and script paths into relative backslash paths, then
 * answers questions about the size and times of files below the game root. Failure is reported as
 * an empty optional, so callers choose the answer a script sees. A time stamp passes from the path
 * check through the file lookup and its raw ticks to a CivilTime, which the two text functions
 * then spell out. No state is kept between calls.
 */
#include "ziz/game/extender/sup_files/sup_paths.hpp"

#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/data/file_times.hpp"
#include "ziz/game/files/mod_files.hpp"
#include "ziz/game/functions/host_time.hpp"
#include "ziz/game/state/utilities.hpp"

namespace ziz::game {

using script::ScriptValue;

std::optional<std::string> sup_arg_text(std::span<const ScriptValue> args, std::size_t index) {
  return arg_text(args, index);
}

std::optional<double> sup_arg_number(std::span<const ScriptValue> args, std::size_t index) {
  if (index >= args.size()) return std::nullopt;
  if (const auto* n = args[index].as_num()) return n->value;
  return std::nullopt;
}

std::optional<std::uint64_t> sup_arg_index(std::span<const ScriptValue> args, std::size_t index) {
  const std::optional<double> x = sup_arg_number(args, index);
  // The sign is tested before truncation, so -0.5 is refused rather than becoming index 0. NaN and
  // the infinities are refused too.
  if (!x || !std::isfinite(*x) || *x < 0) return std::nullopt;
  return saturate_cast<std::uint64_t>(*x);
}

std::optional<std::string> sanitize_script_path(std::string_view path) {
  std::string out(trim_white_space(path));
  if (out.empty()) return std::nullopt;
  for (char& c : out)
    if (c == '/') c = '\\';
  // Relies on the empty check above, since front() needs a character. Slashes are already
  // backslashes here, so "/a" is caught as well as "\a".
  if (out.front() == '\\' || out.find(':') != std::string::npos) return std::nullopt;
  std::string_view rest = out;
  while (true) {
    const std::size_t cut = rest.find('\\');
    // Without a further backslash, cut is npos and piece is the whole remainder, so the last piece
    // is tested before the loop ends. "a\..\b" is refused at its second piece, while "a..b" passes
    // as one piece.
    const std::string_view piece = rest.substr(0, cut);
    if (piece == "." || piece == "..") return std::nullopt;
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return out;
}

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
  return iends_with(text, suffix);
}

// Looks the path up as given; unlike file_time, it does not run sanitize_script_path first.
std::optional<std::uint64_t> file_size(const ModFileState& files, std::string_view path) {
  const std::optional<GameRootFileInfo> info = game_root_file_info(files, path);
  if (!info) return std::nullopt;
  return info->size;
}

std::optional<CivilTime> civil_file_time(std::int64_t ticks) {
  using namespace std::chrono;
  constexpr std::int64_t PER_SECOND = 10000000;
  // Seconds and the rest carry the sign of the difference.
  const std::int64_t diff = ticks - FILE_TIME_UNIX_EPOCH;
  std::int64_t seconds = diff / PER_SECOND;
  std::int64_t nanos = (diff % PER_SECOND) * 100;
  if (seconds < -377705023201 || seconds > 253402207200) return std::nullopt;
  // Division rounds toward zero, so a time before 1970 leaves a negative rest. One second is
  // borrowed to keep nanos within 0 to 999999999: a difference of -1 tick gives 0 s and -100 ns,
  // which becomes -1 s and 999999900 ns.
  if (nanos < 0) {
    --seconds;
    nanos += 1000000000;
  }
  const sys_seconds instant{std::chrono::seconds{seconds}};
  // The offset in force at the file's own instant, not today's: a file
  // written in summer keeps its summer hour in winter.
  const std::int64_t local = seconds + host_time_zone().offset_at(instant).count();
  const local_seconds at{std::chrono::seconds{local}};
  // floor rounds down for negative times too, so in_day stays within 0 to 86399. A local value of
  // -1 falls on the day before 1970 with in_day 86399, which is 23:59:59.
  const local_days day = floor<days>(at);
  const year_month_day ymd{day};
  const std::int64_t in_day = (at - day).count();
  const int y = static_cast<int>(ymd.year());
  if (y < INT16_MIN || y > INT16_MAX) return std::nullopt;
  CivilTime t;
  t.year = static_cast<std::int16_t>(y);
  t.month = static_cast<std::uint8_t>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<std::uint8_t>(static_cast<unsigned>(ymd.day()));
  t.hour = static_cast<std::uint8_t>(in_day / 3600);
  t.minute = static_cast<std::uint8_t>(in_day / 60 % 60);
  t.second = static_cast<std::uint8_t>(in_day % 60);
  t.nanosecond = static_cast<std::uint32_t>(nanos);
  return t;
}

std::optional<CivilTime> file_time(const ModFileState& files, std::string_view path, double which) {
  const std::optional<std::string> clean = sanitize_script_path(path);
  if (!clean) return std::nullopt;
  const std::optional<GameRootFileInfo> info = game_root_file_info(files, *clean);
  if (!info || !info->location) return std::nullopt;
  const std::optional<FileTimes> times = read_file_times(*info->location);
  if (!times) return std::nullopt;
  // NaN selects the creation time. Numbers too large for 32 bits saturate and end in the default
  // case.
  const std::int32_t selector = std::isnan(which) ? 0 : saturate_cast<std::int32_t>(which);
  switch (selector) {
    case 0: return civil_file_time(times->creation);
    case 1: return civil_file_time(times->last_access);
    case 2: return civil_file_time(times->last_write);
    default: return std::nullopt;
  }
}

std::vector<std::pair<std::string, std::string>> file_time_map(const CivilTime& t) {
  // Values are zero-padded texts, so day 5 gives "05" and year 812 gives "0812". Seconds and
  // nanoseconds are left out.
  return {{"Day", fmt::format("{:02}", t.day)},
          {"Hour", fmt::format("{:02}", t.hour)},
          {"Minute", fmt::format("{:02}", t.minute)},
          {"Month", fmt::format("{:02}", t.month)},
          {"Year", fmt::format("{:04}", t.year)}};
}

std::string format_file_time(const CivilTime& t, std::string_view pattern) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A '%' at the very end is copied as text, which also keeps the ++i below inside the pattern.
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      out.push_back(pattern[i]);
      continue;
    }
    switch (pattern[++i]) {
      case 'd': out += fmt::format("{:02}", t.day); break;
      case 'm': out += fmt::format("{:02}", t.month); break;
      case 'Y': out += fmt::format("{:04}", t.year); break;
      case 'H': out += fmt::format("{:02}", t.hour); break;
      case 'M': out += fmt::format("{:02}", t.minute); break;
      // Both characters are consumed together, so "%%d" comes out as "%%d" and its 'd' is not
      // taken for a day.
      default: out.push_back('%'); out.push_back(pattern[i]);
    }
  }
  return out;
}

}  // namespace ziz::game
