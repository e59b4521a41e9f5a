#pragma once
// What the importer asks of the system: whole files read and written (always
// in binary mode, through `std::filesystem::path`, so that names are wide on
// Windows), a folder's entries made durable, the console and the command
// line. A POSIX and a Windows implementation stand behind it; everything else
// (listing, renaming, removing folders) is `std::filesystem`.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "ziz/base/result.hpp"

namespace kzr::dizaviriz {

// Paths and UTF-8 texts, whatever the system's narrow code page.
std::filesystem::path path_from_text(std::string_view utf8);
// The path as written, separators untouched; invalid sequences replaced.
std::string path_text(const std::filesystem::path& path);

// The system's text for an error code, as the player sees it.
std::string error_text(const std::error_code& ec);

// How much of an input file a read may take. Every file the importer reads
// is of a kind with a size far below `max_bytes`; anything larger is refused
// before more than its head is read.
struct ReadLimit {
  std::string_view kind;  // "save", "info.txt", ... as the refusal names it
  std::uint64_t max_bytes = 0;
  // When set, sees the file's first `head_bytes` bytes (fewer in a shorter
  // file) before the rest is read, and refuses a file not of its kind.
  std::size_t head_bytes = 0;
  ziz::Result<void> (*check_head)(std::string_view head) = nullptr;
};

inline constexpr std::string_view NOT_A_FILE = "not a regular file";
// "too large for a save: 2147483648 bytes, at most 268435456".
std::string too_large_text(const ReadLimit& limit, std::uint64_t size);

// The whole file, when it is a regular file (links followed: never a folder,
// a pipe or a device, whose reads may not end) whose head passes the check
// and whose size is within the limit, in that order. Reads no more than the
// size the file had when opened. The error is the system's text,
// `NOT_A_FILE`, the head check's or `too_large_text`.
ziz::Result<std::string> read_file(const std::filesystem::path& path, const ReadLimit& limit);

// Creates or replaces the file with `bytes` and flushes it to the disk
// before returning, so that a rename that follows never publishes a file
// whose bytes are not all there.
ziz::Result<void> write_file_synced(const std::filesystem::path& path, std::string_view bytes);

// A file written as `write_file_synced` writes one, a piece at a time: made
// or emptied when opened, each piece handed to the disk as it comes, all of
// it flushed to the disk by `finish`. Closed unflushed when dropped before.
class SyncedFile {
 public:
  static ziz::Result<SyncedFile> create(const std::filesystem::path& path);
  SyncedFile(SyncedFile&& other) noexcept
      : handle_(other.handle_), written_(other.written_), reserved_(other.reserved_), started_(other.started_) {
    other.handle_ = NONE;
  }
  SyncedFile& operator=(SyncedFile&&) = delete;
  SyncedFile(const SyncedFile&) = delete;
  ~SyncedFile();

  ziz::Result<void> append(std::string_view bytes);
  // Flushes what is in the file so far to the disk and leaves it open; may
  // run on another thread while a piece is appended, which then goes in
  // whole or in part.
  ziz::Result<void> flush_written() const;
  // Flushes the file to the disk and closes it.
  ziz::Result<void> finish();
  // `finish` in two steps: the whole file flushed to the disk and left
  // open, which may run while a flush of `flush_written` does, then closed;
  // a close that fails is the file's failure.
  ziz::Result<void> sync();
  ziz::Result<void> close();
  std::uint64_t size() const { return written_; }

 private:
  static constexpr std::intptr_t NONE = -1;
  explicit SyncedFile(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;  // the descriptor, or the Windows handle
  std::uint64_t written_ = 0;
  // The bytes from the start that the disk holds room for (POSIX), given
  // ahead of the pieces of a large file; `NONE_RESERVED` once the system
  // refused it, or for a file kept in memory.
  static constexpr std::uint64_t NONE_RESERVED = ~std::uint64_t{0};
  std::uint64_t reserved_ = 0;
  // The bytes from the start whose write to the disk has begun (POSIX).
  std::uint64_t started_ = 0;
};

// Makes the creations, renames and removals of a folder's entries durable
// (POSIX: the folder is synced; Windows: the renames already are).
ziz::Result<void> sync_folder(const std::filesystem::path& path);

// An open regular file of at most `max_bytes` for reading in binary mode,
// owned by the caller; refused as `read_file` refuses.
ziz::Result<std::FILE*> open_for_reading(const std::filesystem::path& path, const ReadLimit& limit);

// An exclusive lock on a file, held while the object lives. The system drops
// it when the process ends however it ends, so a killed run never leaves it
// held.
class FileLock {
 public:
  FileLock(FileLock&& other) noexcept : handle_(other.handle_) { other.handle_ = NONE; }
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  ~FileLock();

  // Creates the file when missing and locks it. When another process holds
  // the lock, calls `waiting` once, then waits for it.
  static ziz::Result<FileLock> acquire(const std::filesystem::path& path, const std::function<void()>& waiting);

  // Whether `path` still names the locked file: a run that held the lock
  // before may have removed it, and a lock on a file no one else sees
  // holds nothing.
  bool names(const std::filesystem::path& path) const;

  // Removes the locked file and then drops the lock, so that a run waiting
  // on it sees the file gone and locks anew. Where another run has the file
  // open and the system cannot remove it then, it stays.
  static void remove(FileLock lock, const std::filesystem::path& path);

 private:
  static constexpr std::intptr_t NONE = -1;
  explicit FileLock(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;  // the descriptor, or the Windows handle
};

// The program's arguments after its name, as UTF-8.
std::vector<std::string> command_line_args(int argc, char** argv);

// The output and error streams, one text at a time, flushed at once. A text
// that did not reach the output stream whole gives the system's error.
class Console {
 public:
  virtual ~Console() = default;
  virtual ziz::Result<void> out(std::string_view text) = 0;
  virtual void err(std::string_view text) = 0;
};

Console& standard_console();

}  // namespace kzr::dizaviriz
