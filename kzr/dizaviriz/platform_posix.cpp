// Files and the command line on POSIX systems.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <linux/magic.h>
#include <sys/vfs.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "kzr/dizaviriz/platform.hpp"

namespace kzr::dizaviriz {

std::string error_text(const std::error_code& ec) { return ec.message(); }

namespace {

std::unexpected<ziz::Error> errno_error() { return ziz::fail_text(std::strerror(errno)); }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  // Hands the descriptor over; the caller closes it.
  int release() { return std::exchange(fd_, -1); }
  int get() const { return fd_; }
  // Closes now, so that a failing close is seen.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Opens without waiting for a writer (a pipe's open blocks otherwise) and
// keeps the descriptor only for a regular file; gives its size.
ziz::Result<std::uint64_t> open_regular(Fd& fd, const std::filesystem::path& path) {
  fd = Fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return errno_error();
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return errno_error();
  if (S_ISDIR(st.st_mode)) return ziz::fail_text(std::strerror(EISDIR));
  if (!S_ISREG(st.st_mode)) return ziz::fail_text(std::string(NOT_A_FILE));
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return errno_error();
  return static_cast<std::uint64_t>(st.st_size);
}

// Appends up to `n` bytes; fewer only at the end of the file.
ziz::Result<void> read_up_to(const Fd& fd, std::string& bytes, std::size_t n) {
  const std::size_t want = bytes.size() + n;
  char block[65536];
  while (bytes.size() < want) {
    const ssize_t got = ::read(fd.get(), block, std::min(sizeof block, want - bytes.size()));
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno_error();
    }
    if (got == 0) break;
    bytes.append(block, static_cast<std::size_t>(got));
  }
  return {};
}

}  // namespace

ziz::Result<std::string> read_file(const std::filesystem::path& path, const ReadLimit& limit) {
  Fd fd(-1);
  const std::uint64_t size = ZIZ_TRY(open_regular(fd, path));
  std::string bytes;
  // What the file is, from its first bytes, before how large it is.
  if (limit.check_head) {
    ZIZ_TRY(read_up_to(fd, bytes, std::min<std::uint64_t>(limit.head_bytes, size)));
    ZIZ_TRY(limit.check_head(bytes));
  }
  if (size > limit.max_bytes) return ziz::fail_text(too_large_text(limit, size));
  bytes.reserve(static_cast<std::size_t>(size));
  ZIZ_TRY(read_up_to(fd, bytes, static_cast<std::size_t>(size) - std::min<std::size_t>(bytes.size(), size)));
  return bytes;
}

ziz::Result<SyncedFile> SyncedFile::create(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno_error();
  SyncedFile file(fd);
#if defined(__linux__)
  // A file system that keeps its files in memory holds no room ahead: it
  // would zero a page for every block held, which the pieces then fill again.
  if (struct statfs fs {}; ::fstatfs(fd, &fs) == 0 && (fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC))
    file.reserved_ = NONE_RESERVED;
#endif
  return file;
}

SyncedFile::~SyncedFile() {
  if (handle_ != NONE) ::close(static_cast<int>(handle_));
}

namespace {

// The room a large file being appended to is given ahead of its bytes, a
// step at a time: a file system that allocates blocks as they are written
// (ext4's delayed allocation) then finds each block's place held already,
// rather than reserving it block by block. The room past the last piece,
// less than a step, goes back when the file is finished. A small file (a
// slot's text files) is written as it comes.
constexpr std::uint64_t RESERVE_STEP = std::uint64_t{8} << 20;
constexpr std::uint64_t RESERVE_FROM = std::uint64_t{64} << 10;

}  // namespace

ziz::Result<void> SyncedFile::append(std::string_view bytes) {
  const int fd = static_cast<int>(handle_);
#if defined(__linux__) && defined(FALLOC_FL_KEEP_SIZE)
  // The file's size stays that of its bytes: only the blocks are held.
  // Only a hint: a system that refuses it is not asked again.
  if (const std::uint64_t last = written_ + bytes.size();
      reserved_ != NONE_RESERVED && last > reserved_ && last >= RESERVE_FROM) {
    const std::uint64_t end = (last + RESERVE_STEP - 1) / RESERVE_STEP * RESERVE_STEP;
    const auto from = static_cast<off_t>(reserved_);
    reserved_ = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, from, static_cast<off_t>(end) - from) == 0 ? end : NONE_RESERVED;
  }
#endif
  // A large file is handed to the disk a slice at a time as it is written,
  // so that the disk works while the rest is made; the sync at the end
  // still waits for all of it. Whole slices, however small the pieces: each
  // hand-over is a round of the disk's queue.
  constexpr std::size_t SLICE = std::size_t{4} << 20;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), std::min(bytes.size(), SLICE));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_error();
    }
    written_ += static_cast<std::uint64_t>(n);
    bytes.remove_prefix(static_cast<std::size_t>(n));
#ifdef SYNC_FILE_RANGE_WRITE
    // Only a hint: a refusal leaves it all to the sync.
    if (written_ - started_ >= SLICE) {
      (void)::sync_file_range(fd, static_cast<off_t>(started_), static_cast<off_t>(written_ - started_),
                              SYNC_FILE_RANGE_WRITE);
      started_ = written_;
    }
#endif
  }
  return {};
}

ziz::Result<void> SyncedFile::flush_written() const {
  // The bytes and what reading them back needs, not the file's times: the
  // final sync makes those durable.
  if (::fdatasync(static_cast<int>(handle_)) != 0) return errno_error();
  return {};
}

ziz::Result<void> SyncedFile::finish() {
  if (auto synced = sync(); !synced) {
    ::close(static_cast<int>(std::exchange(handle_, NONE)));
    return synced;
  }
  return close();
}

ziz::Result<void> SyncedFile::sync() {
  const int fd = static_cast<int>(handle_);
  // The room held past the bytes goes back; the bytes and the size stay.
  // A refusal only leaves that room held until the file goes.
  if (reserved_ != NONE_RESERVED && reserved_ > written_) {
    (void)::ftruncate(fd, static_cast<off_t>(written_));
    reserved_ = written_;
  }
  if (::fsync(fd) != 0) return errno_error();
  return {};
}

ziz::Result<void> SyncedFile::close() {
  if (::close(static_cast<int>(std::exchange(handle_, NONE))) != 0) return errno_error();
  return {};
}

ziz::Result<void> write_file_synced(const std::filesystem::path& path, std::string_view bytes) {
  SyncedFile file = ZIZ_TRY(SyncedFile::create(path));
  ZIZ_TRY(file.append(bytes));
  return file.finish();
}

ziz::Result<void> sync_folder(const std::filesystem::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return errno_error();
  // Some file systems cannot sync a folder; their entries are as durable as
  // they get.
  if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != ENOTSUP) return errno_error();
  return {};
}

ziz::Result<std::FILE*> open_for_reading(const std::filesystem::path& path, const ReadLimit& limit) {
  Fd fd(-1);
  const std::uint64_t size = ZIZ_TRY(open_regular(fd, path));
  if (size > limit.max_bytes) return ziz::fail_text(too_large_text(limit, size));
  std::FILE* file = ::fdopen(fd.get(), "rb");
  if (file == nullptr) return errno_error();
  (void)fd.release();
  return file;
}

FileLock::~FileLock() {
  if (handle_ != NONE) ::close(static_cast<int>(handle_));
}

ziz::Result<FileLock> FileLock::acquire(const std::filesystem::path& path, const std::function<void()>& waiting) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return errno_error();
  FileLock lock(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno_error();
  if (!S_ISREG(st.st_mode)) return ziz::fail_text(std::string(NOT_A_FILE));
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return lock;
  if (errno != EWOULDBLOCK) return errno_error();
  if (waiting) waiting();
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return errno_error();
  }
  return lock;
}

bool FileLock::names(const std::filesystem::path& path) const {
  struct stat held {};
  struct stat named {};
  if (::fstat(static_cast<int>(handle_), &held) != 0 || ::stat(path.c_str(), &named) != 0) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void FileLock::remove(FileLock lock, const std::filesystem::path& path) {
  // Unlinked while still held: a waiting run wakes to a file the path no
  // longer names.
  if (lock.names(path)) (void)::unlink(path.c_str());
}

std::vector<std::string> command_line_args(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

}  // namespace kzr::dizaviriz

#endif
