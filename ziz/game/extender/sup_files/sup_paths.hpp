#pragma once
// How the SUP file commands read their arguments and name files: relative
// paths below the game folder, and a file's size and time stamps.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct ModFileState;

// A string unchanged, a number as its shortest decimal text; nothing else
// is a text.
std::optional<std::string> sup_arg_text(std::span<const script::ScriptValue> args, std::size_t index);
// A number argument; any other kind counts as absent.
std::optional<double> sup_arg_number(std::span<const script::ScriptValue> args, std::size_t index);
// A finite, non-negative number truncated (saturating at 2^64 - 1).
std::optional<std::uint64_t> sup_arg_index(std::span<const script::ScriptValue> args, std::size_t index);

// The path trimmed, '/' made '\'; none for an empty path, a leading '\',
// any ':' or a "." or ".." piece. Empty pieces stay.
std::optional<std::string> sanitize_script_path(std::string_view path);

// The case-blind test the commands use for an extension.
bool ends_with_ignoring_case(std::string_view text, std::string_view suffix);

// Local civil date and time.
struct CivilTime {
  std::int16_t year = 0;
  std::uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::uint32_t nanosecond = 0;
  friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

std::optional<std::uint64_t> file_size(const ModFileState& files, std::string_view path);
// Selector 0 the creation time, 1 the last access, 2 the last write; the
// local time is taken at the UTC offset the host's zone had at that instant.
std::optional<CivilTime> file_time(const ModFileState& files, std::string_view path, double which);
// A file time (100-nanosecond intervals since 1601) as local time at
// `offset_at(instant)`; none outside the years the civil date can hold.
std::optional<CivilTime> civil_file_time(std::int64_t ticks);

std::vector<std::pair<std::string, std::string>> file_time_map(const CivilTime& t);
// %d %m %Y %H %M, everything else as it stands.
std::string format_file_time(const CivilTime& t, std::string_view pattern);

}  // namespace ziz::game
