#include "ziz/game/formats/menu_paths.hpp"

#include "ziz/base/ascii.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"

namespace ziz::game {
namespace {

// Unicode white space off both ends.
std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t pos = begin;
    const auto cp = next_utf8(text, pos);
    if (!cp || !is_white_space(*cp)) break;
    begin = pos;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;  // back to the first byte of the last character
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t pos = start;
    const auto cp = next_utf8(text.substr(0, end), pos);
    if (!cp || pos != end || !is_white_space(*cp)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace

std::string normalise_menu_click_path(std::string_view path) {
  if (const std::size_t hash = path.find('#'); hash != std::string_view::npos)
    return ascii_lowercase(trim(path.substr(0, hash))) + "#" + std::string(trim(path.substr(hash + 1)));
  std::string out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/' && path[i] != '\\') continue;
    const std::string_view piece = trim(path.substr(start, i - start));
    start = i + 1;
    if (piece.empty()) continue;
    if (!out.empty()) out += '/';
    out += ascii_lowercase(piece);
  }
  return out;
}

}  // namespace ziz::game
