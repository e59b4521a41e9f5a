#pragma once
// How the mod-file writers lay their files on disk: where a write goes, the
// name of the temporary it goes through, and a text's length as a file kept
// one byte a character holds it.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace ziz::game {

// Where a write of the path below the root goes: the folders and the file
// that the look-up without case finds, so that a file is never given a
// second copy under another spelling, and the path's own spelling from the
// first name that exists nowhere. Nothing for a refused path.
std::optional<std::filesystem::path> write_location(const std::filesystem::path& root, std::string_view path);

// A write puts its bytes into "<target>.<n>" and this, then renames that over
// the target; the path rules refuse such names, so no script's file is ever
// taken for one.
inline constexpr std::string_view WRITE_TEMPORARY_SUFFIX = ".tmp~";

// The length of `string_to_latin1` of the text, without making it. Texts
// cut at ASCII bytes have the lengths of their bits added.
std::size_t latin1_size(std::string_view text);

}  // namespace ziz::game
