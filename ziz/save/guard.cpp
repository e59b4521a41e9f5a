#include "ziz/save/guard.hpp"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "ziz/base/path.hpp"
#include "ziz/base/unicode.hpp"

namespace ziz::save {
namespace fs = std::filesystem;
namespace {

// The longest leading part the file system resolves, canonical, with the
// components it could not resolve appended again. A prefix resolves only when
// every shorter one does, so past the usual answers (the whole path, or all
// but its last component) the longest is found by halving: a path of many
// thousand components costs a few dozen look-ups, not one for each length.
fs::path resolve_existing_prefix(const fs::path& path) {
  const std::vector<fs::path> parts(path.begin(), path.end());
  auto prefix_of = [&](std::size_t keep) {
    fs::path prefix;
    for (std::size_t i = 0; i < keep; ++i) prefix /= parts[i];
    return prefix;
  };
  std::size_t found = 0;  // resolves; 0 when nothing does
  fs::path resolved;
  auto resolves = [&](std::size_t keep) {
    std::error_code ec;
    fs::path canonical = fs::canonical(keep == parts.size() ? path : prefix_of(keep), ec);
    if (ec) return false;
    found = keep;
    resolved = std::move(canonical);
    return true;
  };
  const std::size_t n = parts.size();
  if (n > 0 && !resolves(n) && (n < 2 || !resolves(n - 1))) {
    std::size_t lo = 1, hi = n < 2 ? 0 : n - 2;
    while (lo <= hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (resolves(mid)) lo = mid + 1;
      else hi = mid - 1;
    }
  }
  if (found == 0) return path;
  for (std::size_t i = found; i < parts.size(); ++i) resolved /= parts[i];
  return resolved;
}

// Root kept as it is; "." and empty components dropped; ".." removes the
// component before it.
fs::path fold_dots(const fs::path& path) {
  std::vector<fs::path> kept;
  for (const auto& c : path.relative_path()) {
    if (c.empty() || c == ".") continue;
    if (c == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(c);
  }
  fs::path out = path.root_path();
  for (const auto& c : kept) out /= c;
  return out;
}

fs::path before_nul(const fs::path& path) {
  const auto& native = path.native();
  const auto nul = native.find(fs::path::value_type{});
  return nul == fs::path::string_type::npos ? path : fs::path(native.substr(0, nul));
}

bool is_inside(const std::string& key, const std::string& folder_key) {
  if (key == folder_key) return true;
  return key.size() > folder_key.size() && key.starts_with(folder_key) && key[folder_key.size()] == '/';
}

}  // namespace

std::vector<fs::path> game_user_folders(const KnownFolders& folders) {
  std::vector<fs::path> out;
  if (auto docs = folders.documents()) out.push_back(*docs / "My Games" / "FalloutNV");
  if (auto local = folders.local_app_data()) out.push_back(*local / "FalloutNV");
  return out;
}

std::string path_comparison_key(const fs::path& given, const std::optional<fs::path>& current_folder) {
  // The system calls that open a path end it at its first NUL character, so
  // the key does too: "FalloutNV\0/../x" opens the guarded folder itself.
  const fs::path path = before_nul(given);
  fs::path absolute = path;
  if (!path.is_absolute() && current_folder) absolute = *current_folder / path;
  // A relative path (no current folder known) is compared lexically: the file
  // system would resolve it against a folder we do not know.
  const fs::path folded = fold_dots(absolute.is_absolute() ? resolve_existing_prefix(absolute) : absolute);
  std::string text = path_text(folded);
  std::replace(text.begin(), text.end(), '\\', '/');
  while (!text.empty() && text.back() == '/') text.pop_back();
  return unicode_lowercase(text);
}

std::expected<void, FolderRefusal> check_outside_game_folders(
    const fs::path& path, const KnownFolders& folders, const std::optional<fs::path>& current_folder) {
  const std::string key = path_comparison_key(path, current_folder);
  for (const auto& folder : game_user_folders(folders)) {
    if (!is_inside(key, path_comparison_key(folder, current_folder))) continue;
    return std::unexpected(FolderRefusal{
        path, fmt::format("it is inside the original game's user folder {}", path_text(folder))});
  }
  return {};
}

std::expected<void, FolderRefusal> check_outside_game_folders(const fs::path& path) {
  std::error_code ec;
  fs::path current = fs::current_path(ec);
  std::optional<fs::path> current_folder;
  if (!ec) current_folder = std::move(current);
  return check_outside_game_folders(path, system_known_folders(), current_folder);
}

}  // namespace ziz::save
