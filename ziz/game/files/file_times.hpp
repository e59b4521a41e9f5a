#pragma once
// A file's three time stamps as the Windows file system keeps them: counts
// of 100-nanosecond intervals since 1601-01-01 00:00 UTC. On POSIX the
// creation time is the birth time where the file system records one, else
// the last write time.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace ziz::game {

struct FileTimes {
  std::int64_t creation = 0;
  std::int64_t last_access = 0;
  std::int64_t last_write = 0;
  friend bool operator==(const FileTimes&, const FileTimes&) = default;
};

// The intervals from 1601-01-01 to 1970-01-01.
inline constexpr std::int64_t FILE_TIME_UNIX_EPOCH = 116444736000000000;

std::optional<FileTimes> read_file_times(const std::filesystem::path& path);

}  // namespace ziz::game
