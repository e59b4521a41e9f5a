/*
 * Reads file and folder time stamps and the current time, all as signed counts of 100-nanosecond
 * intervals since 1601. One of two platform branches is compiled, each with its own ticks_of that
 * the public functions pass their system values through. A failed metadata query gives nothing
 * rather than zero stamps.
 */
#include "ziz/game/data/file_times.hpp"

#include <chrono>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace ziz::game {

#ifdef _WIN32

namespace {

std::int64_t ticks_of(const FILETIME& f) {
  ULARGE_INTEGER u;
  u.LowPart = f.dwLowDateTime;
  u.HighPart = f.dwHighDateTime;
  // The high half counts units of 2^32 ticks, so high 1 and low 0 give 4294967296.
  return static_cast<std::int64_t>(u.QuadPart);
}

}  // namespace

std::optional<FileTimes> read_file_times(const std::filesystem::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return FileTimes{ticks_of(data.ftCreationTime), ticks_of(data.ftLastAccessTime), ticks_of(data.ftLastWriteTime)};
}

std::optional<FolderStamp> read_folder_stamp(const std::filesystem::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  // The creation time alone fills the identity here, so the second slot stays 0.
  return FolderStamp{ticks_of(data.ftLastWriteTime), {static_cast<std::uint64_t>(ticks_of(data.ftCreationTime)), 0}};
}

std::int64_t file_time_now() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return ticks_of(now);
}

#else

namespace {

// Seconds past 1601 fit 64-bit ticks until the year 30828; stamps beyond
// that are refused rather than wrapped.
std::optional<std::int64_t> ticks_of(std::int64_t seconds, std::int64_t nanoseconds) {
  constexpr std::int64_t PER_SECOND = 10000000;
  // The 1 taken off leaves room for the fraction of a second, at most 9999999 ticks, added to the
  // last allowed second.
  constexpr std::int64_t LIMIT = (INT64_MAX - FILE_TIME_UNIX_EPOCH) / PER_SECOND - 1;
  // The lowest second let through is -11644473600, which gives tick 0; one second earlier is
  // refused.
  if (seconds > LIMIT || seconds < -FILE_TIME_UNIX_EPOCH / PER_SECOND) return std::nullopt;
  return seconds * PER_SECOND + nanoseconds / 100 + FILE_TIME_UNIX_EPOCH;
}

}  // namespace

std::optional<FileTimes> read_file_times(const std::filesystem::path& path) {
  std::optional<std::int64_t> creation;
#ifdef STATX_BTIME
  struct statx sx {};
  // Flags of 0 follow symbolic links as stat does, so both queries describe the link's target. A
  // failure here only leaves the creation time empty.
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME) != 0)
    creation = ticks_of(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
#endif
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  const std::optional<std::int64_t> access = ticks_of(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  const std::optional<std::int64_t> write = ticks_of(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  if (!access || !write) return std::nullopt;
  return FileTimes{creation.value_or(*write), *access, *write};
}

std::optional<FolderStamp> read_folder_stamp(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  const std::optional<std::int64_t> write = ticks_of(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  if (!write) return std::nullopt;
  return FolderStamp{*write, {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}};
}

std::int64_t file_time_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
  // Because the seconds were floored, this remainder is never negative: half a second before 1970
  // is second -1 plus 500000000 nanoseconds.
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds);
  return ticks_of(seconds.count(), nanoseconds.count()).value_or(0);
}

#endif

}  // namespace ziz::game
