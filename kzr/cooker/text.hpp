#pragma once
// Small text and file helpers shared by the cook driver's modules.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kzr::cooker {

// Errors are texts the player reads.
template <class T>
using Result = std::expected<T, std::string>;

bool valid_utf8(std::string_view bytes);
// Invalid sequences become U+FFFD, one per maximal bad subpart.
std::string lossy_utf8(std::string_view bytes);

// Unicode White_Space, on UTF-8 text.
std::string_view trim(std::string_view text);
std::vector<std::string_view> split_words(std::string_view text);

std::string ascii_lower(std::string_view text);
bool iequals(std::string_view a, std::string_view b);
bool ends_with_nocase(std::string_view text, std::string_view suffix);

// A text as a quoted literal: quotes, backslashes and control characters
// escaped with backslashes.
std::string debug_quote(std::string_view text);

// A path's text; parts that are not valid Unicode become U+FFFD.
std::string path_text(const std::filesystem::path& p);
// A path from UTF-8 text (Windows would read a narrow string in its ANSI
// code page).
std::filesystem::path path_of(std::string_view utf8);

// The system's text for an errno value.
std::string errno_text(int err);

// Every file the driver reads is far below these sizes: a plugin of the
// game or a mod, or a small text (a step list, Steam's library list, a
// stats schema, the manifest).
inline constexpr std::uint64_t PLUGIN_LIMIT = std::uint64_t{4} << 30;
inline constexpr std::uint64_t TEXT_LIMIT = std::uint64_t{64} << 20;

// The whole file. A pipe or a device is refused ("not a regular file"),
// since its reads may never end, and so is a file above `max_bytes`.
Result<std::string> read_file(const std::filesystem::path& p, std::uint64_t max_bytes = PLUGIN_LIMIT);
// Read as UTF-8 text: an invalid file is an error.
Result<std::string> read_text_file(const std::filesystem::path& p, std::uint64_t max_bytes = TEXT_LIMIT);
// Replaces the file whole.
Result<void> write_file(const std::filesystem::path& p, std::string_view bytes);

bool is_file(const std::filesystem::path& p);
bool is_dir(const std::filesystem::path& p);

}  // namespace kzr::cooker
