/*
 * Finds and reads files under a list of root folders, trying the roots in order and matching names
 * without regard to ASCII case. The settings are shared and guarded by a lock; each search works
 * on its own copy, so a change made meanwhile does not affect it. Relative paths are checked
 * before the disk is touched, and failures come back as nothing or as a skipped file.
 */
#include "ziz/game/files/file_access.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>

#include "ziz/base/ascii.hpp"
#include "ziz/base/windows_1252.hpp"

namespace ziz::game {

namespace fs = std::filesystem;

namespace {

std::mutex settings_lock;
FileSettings settings_value;

// Both slashes part the path and empty pieces vanish: "a\\b//c/" gives a, b, c. The loop runs one
// step past the end to close the last piece.
std::vector<std::string_view> pieces(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      if (i > start) out.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

bool same_without_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::optional<FileBytes> read_whole(const fs::path& p) {
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  FileBytes out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return out;
}

}  // namespace

FileSettings file_settings() {
  std::lock_guard guard(settings_lock);
  return settings_value;
}

void set_file_settings(FileSettings settings) {
  std::lock_guard guard(settings_lock);
  settings_value = std::move(settings);
}

// In this mode the roots between the disk roots and the last one are skipped: of four roots with a
// count of 2, the first, second and fourth remain. The strict comparison keeps the last root from
// being listed twice.
std::vector<FileRoot> search_roots(const FileSettings& s) {
  if (s.mode == 1 && s.host_has_file && s.disk_root_count < s.roots.size()) {
    std::vector<FileRoot> out(s.roots.begin(), s.roots.begin() + static_cast<std::ptrdiff_t>(s.disk_root_count));
    out.push_back(s.roots.back());
    return out;
  }
  return s.roots;
}

// Refuses a leading slash, a colon and any "." or ".." piece, so the joined path cannot climb out
// of the root by its spelling. An empty path gives the root itself.
std::optional<fs::path> check_relative_path(std::string_view root, std::string_view path) {
  if (!path.empty() && (path.front() == '\\' || path.front() == '/')) return std::nullopt;
  if (path.find(':') != std::string_view::npos) return std::nullopt;
  fs::path out(root);
  for (std::string_view p : pieces(path)) {
    if (p == "." || p == "..") return std::nullopt;
    out /= fs::path(std::string(p));
  }
  return out;
}

std::optional<fs::path> locate_in_root(std::string_view root, std::string_view path) {
  const std::optional<fs::path> joined = check_relative_path(root, path);
  if (!joined) return std::nullopt;
  std::error_code ec;
  if (fs::exists(*joined, ec)) return joined;
  fs::path at(root);
  for (std::string_view piece : pieces(path)) {
    // An exact spelling wins over one that differs in case; only without it is the folder listed,
    // and then the first match in listing order is taken.
    if (fs::exists(at / std::string(piece), ec)) {
      at /= std::string(piece);
      continue;
    }
    std::optional<fs::path> match;
    fs::directory_iterator it(at, ec), end;
    if (ec) return std::nullopt;
    for (; it != end; it.increment(ec)) {
      if (ec) break;
      if (same_without_case(it->path().filename().string(), piece)) {
        match = it->path();
        break;
      }
    }
    if (!match) return std::nullopt;
    at = *match;
  }
  return at;
}

std::optional<FileBytes> find_mod_file(std::string_view path) {
  const FileSettings s = file_settings();
  const bool bare = path.find_first_of("\\/") == std::string_view::npos;
  // A name without a folder is looked for in all roots, a path with one only in those
  // `search_roots` leaves.
  for (const FileRoot& root : bare ? s.roots : search_roots(s)) {
    if (auto found = locate_in_root(root.path, path))
      if (auto bytes = read_whole(*found)) return bytes;
  }
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> read_ini_files(std::string_view folder) {
  std::map<std::string, std::string> files;  // lower-cased name -> text
  for (const FileRoot& root : search_roots(file_settings())) {
    const std::optional<fs::path> dir = locate_in_root(root.path, folder);
    std::error_code ec;
    if (!dir || !fs::is_directory(*dir, ec)) continue;
    fs::directory_iterator it(*dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      const std::string name = ascii_lowercase(it->path().filename().string());
      // The earliest root wins, with "A.ini" and "a.ini" counted as one name. A file that failed
      // to read is not entered, so a later root can still supply it.
      if (!name.ends_with(".ini") || files.contains(name)) continue;
      if (auto bytes = read_whole(it->path())) files.emplace(name, strip_bom(latin1_to_string(*bytes)));
    }
  }
  return {files.begin(), files.end()};
}

std::string latin1_to_string(const FileBytes& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::uint8_t b : bytes) append_utf8(out, b);
  return out;
}

std::string strip_bom(std::string text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  else if (text.starts_with("\xC3\xAF\xC2\xBB\xC2\xBF")) text.erase(0, 6);
  return text;
}

}  // namespace ziz::game
