#pragma once
// The compound-file container of ".xls" workbooks: one "Workbook" stream in
// a version-3 compound file.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ziz::game {

// Streams longer than this need more FAT sectors than the header's 109
// DIFAT slots can name; no DIFAT sector is ever written.
inline constexpr std::size_t MAX_WORKBOOK_STREAM = 13'842 * 512;

// The complete file bytes around a workbook stream: 512-byte sectors, the
// stream padded to the 4096-byte mini-stream cutoff so no mini stream is
// needed, a four-entry directory, then the FAT. The same stream always gives
// the same bytes. Nothing when the stream is longer than MAX_WORKBOOK_STREAM.
std::optional<std::vector<std::uint8_t>> pack_workbook_stream(std::span<const std::uint8_t> stream);

// The bytes of the first stream named "Workbook", or failing that of the
// first named "Book" (ASCII case ignored), in a compound file, exactly its directory size long. Sectors
// outside the file are skipped and looping FAT chains end at the repeat;
// nothing when the header, the DIFAT chain or the directory is unusable, or
// the stream is shorter than its size. Work and memory stay within the
// file's length.
std::optional<std::vector<std::uint8_t>> find_workbook_stream(std::span<const std::uint8_t> file);

}  // namespace ziz::game
