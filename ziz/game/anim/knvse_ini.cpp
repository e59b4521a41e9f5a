/*
 * Reads one list setting from an INI text and reduces its entries to normalised animation paths.
 * read_knvse_ini fetches the bytes, parse_knvse_ini walks them line by line while remembering the
 * current section, and normalize_anim_path gives each entry the form in which duplicates are
 * recognised. Lines that do not parse are skipped, so a damaged file still yields what can be
 * read.
 */
#include "ziz/game/anim/knvse_ini.hpp"

#include <algorithm>

#include "ziz/base/ascii.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/state/utilities.hpp"

namespace ziz::game {

namespace {

// Tab, line feed, form feed, carriage return and space only.
std::string_view trim_ascii(std::string_view s) {
  constexpr std::string_view SPACE = "\t\n\f\r ";
  const std::size_t start = s.find_first_not_of(SPACE);
  if (start == std::string_view::npos) return {};
  return s.substr(start, s.find_last_not_of(SPACE) - start + 1);
}

// Bytes as UTF-8, invalid sequences as U+FFFD.
std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  // The loop ends because next_utf8 moves pos forward, also past a sequence it cannot decode.
  std::size_t pos = 0;
  while (pos < bytes.size()) append_utf8(out, next_utf8(bytes, pos).value_or(0xFFFD));
  return out;
}

}  // namespace

std::string normalize_anim_path(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Running one step past the end lets the last folder be closed by the same branch as the others.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/' || path[i] == '\\') {
      std::string_view piece = trim_white_space(path.substr(start, i - start));
      if (!piece.empty()) parts.push_back(ascii_lowercase(piece));
      start = i + 1;
    }
  }
  // Only the first remaining part is dropped, after trimming and lower-casing: "//Meshes/a" gives
  // "a", but "x/meshes" keeps its second part.
  if (!parts.empty() && parts.front() == "meshes") parts.erase(parts.begin());
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += '\\';
    out += p;
  }
  return out;
}

std::vector<std::string> parse_knvse_ini(const FileBytes& bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::string> result;
  std::string section;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = trim_ascii(line);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      if (close != std::string_view::npos) section = std::string(trim_ascii(line.substr(1, close - 1)));
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = trim_ascii(line.substr(0, eq));
    if (key.empty()) continue;
    std::string_view value = line.substr(eq + 1);
    // Comments are cut before the list is split, so '#' or ';' ends the value even inside quotes.
    value = trim_ascii(value.substr(0, value.find_first_of("#;")));
    if (ascii_lowercase(section) != "anim fixes" || ascii_lowercase(key) != "slegacyanimtimepaths") continue;
    std::vector<std::string> list;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= value.size(); ++i) {
      // Commas split without regard to quotes, so a quoted path cannot contain one.
      if (i != value.size() && value[i] != ',') continue;
      std::string_view item = trim_ascii(value.substr(start, i - start));
      start = i + 1;
      // The size check keeps a single quote character from being taken as both the opening and the
      // closing one.
      if (item.size() >= 2 && item.front() == '"' && item.back() == '"') item = trim_ascii(item.substr(1, item.size() - 2));
      if (item.empty()) continue;
      std::string path = normalize_anim_path(utf8_lossy(item));
      // Comparing after normalising makes "A/b.kf" and "a\b.kf" one entry, kept at its first
      // position.
      if (!path.empty() && std::ranges::find(list, path) == list.end()) list.push_back(std::move(path));
    }
    // Each matching line replaces the earlier list, even with an empty one.
    result = std::move(list);
  }
  return result;
}

KnvseIni read_knvse_ini() {
  const std::optional<FileBytes> bytes = find_mod_file_or_host(KNVSE_INI);
  KnvseIni ini;
  if (bytes) ini.paths = parse_knvse_ini(*bytes);
  // Both lists start out equal.
  ini.active_paths = ini.paths;
  ini.loaded = true;
  return ini;
}

}  // namespace ziz::game
