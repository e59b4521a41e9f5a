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

// What tells one state of a folder from another, in one metadata query:
// its last-write time, which moves whenever an entry is made, renamed or
// removed in it, and which folder it is (the device and file number on
// POSIX, the creation time on Windows), so that a folder made anew where
// another was is another.
struct FolderStamp {
  std::int64_t last_write = 0;
  std::uint64_t identity[2] = {0, 0};
  friend bool operator==(const FolderStamp&, const FolderStamp&) = default;
};
std::optional<FolderStamp> read_folder_stamp(const std::filesystem::path& path);

// The time now, in the same units.
std::int64_t file_time_now();

}  // namespace ziz::game
