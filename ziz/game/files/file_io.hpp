#pragma once
// The system calls under the mod-file writers: making a new file with its
// bytes, and adding bytes at the end of one. One implementation per platform
// (file_io_posix.cpp, file_io_windows.cpp).

#include <cstdint>
#include <filesystem>
#include <span>

#include "ziz/base/result.hpp"

namespace ziz::game {

enum class Created : std::uint8_t { written, taken, failed };

// Makes the file, which must not exist yet, and writes the bytes into it; a
// failed write removes what it made. `taken` when the name exists already.
Created write_new_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

enum class Appended : std::uint8_t {
  appended,
  // The file is not the one the caller holds: missing, not a plain file (a
  // link is never followed), or not `expected_size` bytes long. Nothing was
  // written.
  not_as_held,
};

// Adds the bytes at the end of the file, which the caller holds as
// `expected_size` bytes. A file that would pass `limit` bytes is refused,
// and so is a write that fails part way: the file is cut back to what it
// held, so an append lands whole or not at all.
Result<Appended> append_to_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                std::uint64_t expected_size, std::uint64_t limit);

}  // namespace ziz::game
