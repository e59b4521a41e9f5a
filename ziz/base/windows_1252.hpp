#pragma once
// The windows-1252 code page: the eight-bit texts of plugins, saves, scripts
// and menus.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ziz {

// How the five bytes that windows-1252 leaves unassigned (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) decode.
enum class Unassigned : std::uint8_t {
  control,      // the C1 control of the same value, as the system converter gives
  replacement,  // U+FFFD
};

// The code point of any byte.
char32_t windows_1252_to_unicode(std::uint8_t byte, Unassigned unassigned = Unassigned::control);

// One character per byte, as UTF-8; no byte-order-mark handling.
std::string decode_windows_1252(std::string_view bytes, Unassigned unassigned = Unassigned::control);
std::string decode_windows_1252(std::span<const std::uint8_t> bytes,
                                Unassigned unassigned = Unassigned::control);

// The byte of a code point, or nothing when the code page lacks it.
std::optional<std::uint8_t> unicode_to_windows_1252(char32_t cp);

// UTF-8 helpers shared by the decoders.
bool is_valid_utf8(std::string_view bytes);
void append_utf8(std::string& out, char32_t cp);
// Decodes one code point at `pos`, advancing it; invalid bytes give nothing
// and advance by one.
std::optional<char32_t> next_utf8(std::string_view text, std::size_t& pos);
// The first `chars` characters of a UTF-8 text, as the game cuts names and
// messages: a byte and the continuation bytes after it are one character, so
// the cut never splits a sequence.
std::string_view utf8_prefix(std::string_view text, std::size_t chars);

}  // namespace ziz
