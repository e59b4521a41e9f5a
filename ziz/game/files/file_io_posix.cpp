// The mod-file writers' system calls on POSIX.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "ziz/base/path.hpp"
#include "ziz/game/files/file_io.hpp"

namespace ziz::game {

namespace fs = std::filesystem;

namespace {

// The whole span written, however the system cuts it.
bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  // A single write may take fewer bytes than asked, so the loop goes on from `done`; an empty span
  // makes no call and succeeds.
  for (std::size_t done = 0; done < bytes.size();) {
    const std::size_t chunk = std::min<std::size_t>(bytes.size() - done, std::size_t{1} << 30);
    const ssize_t n = ::write(fd, bytes.data() + done, chunk);
    // A signal that arrives before any byte moved is no failure: the same chunk is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// An interrupted close counts as closed and is not retried: on Linux the descriptor is already
// released, and a second close could hit one another thread has just been given.
bool close_file(int fd) { return ::close(fd) == 0 || errno == EINTR; }

}  // namespace

Created write_new_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
  // O_EXCL makes the check for the name and the creation one step, so two writers cannot both make
  // the file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? Created::taken : Created::failed;
  bool ok = write_all(fd, bytes);
  if (!close_file(fd)) ok = false;
  // Reached only after this call made the file, so the removal cannot hit one that stood there
  // before.
  if (!ok) {
    std::error_code ignored;
    fs::remove(path, ignored);
    return Created::failed;
  }
  return Created::written;
}

Result<Appended> append_to_file(const fs::path& path, std::span<const std::uint8_t> bytes, std::uint64_t expected_size,
                                std::uint64_t limit) {
  // A link is not followed: a whole write replaces the link, and so an
  // append leaves it to one.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ELOOP || errno == ENOTDIR) return Appended::not_as_held;
    return fail("{} cannot be opened to append to: {}", path_text(path), std::strerror(errno));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) != expected_size) {
    close_file(fd);
    return Appended::not_as_held;
  }
  // The first test keeps the subtraction from wrapping. With a limit of 100 and 30 new bytes, 70
  // held bytes pass and 71 are refused.
  if (bytes.size() > limit || expected_size > limit - bytes.size()) {
    close_file(fd);
    return fail("appending {} bytes to {} would make it {} bytes, past the {} bytes a written file may hold",
                bytes.size(), path_text(path), expected_size + bytes.size(), limit);
  }
  // The error is kept now because the truncation and the close below may overwrite errno; EIO
  // stands in when errno is 0.
  const int saved_errno = write_all(fd, bytes) ? 0 : (errno != 0 ? errno : EIO);
  if (saved_errno != 0) {
    // What part of the bytes went in comes out again.
    const bool cut = ::ftruncate(fd, static_cast<off_t>(expected_size)) == 0;
    close_file(fd);
    return fail("appending to {} failed: {}{}", path_text(path), std::strerror(saved_errno),
                cut ? "" : "; the file keeps a part of the bytes");
  }
  if (!close_file(fd)) return fail("appending to {} failed: {}", path_text(path), std::strerror(errno));
  return Appended::appended;
}

}  // namespace ziz::game

#endif
