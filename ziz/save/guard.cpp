#include "ziz/save/guard.hpp"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "ziz/base/path.hpp"
#include "ziz/base/unicode.hpp"

namespace ziz::save {
namespace fs = std::filesystem;
namespace {

// A path as its root and the components after it.
struct Components {
  fs::path root;
  std::vector<fs::path> names;
};

Components components_of(const fs::path& path) {
  Components out{path.root_path(), {}};
  std::size_t root_parts = 0;
  if (path.has_root_name()) ++root_parts;
  if (path.has_root_directory()) ++root_parts;
  std::size_t i = 0;
  for (const fs::path& c : path)
    if (i++ >= root_parts) out.names.push_back(c);
  return out;
}

// The longest leading part the file system resolves, canonical, with the
// components it could not resolve after it again. A prefix resolves only
// when every shorter one does, so past the usual answers (the whole path, or
// all but its last component) the longest is found by halving: a path of
// many thousand components costs a few dozen look-ups, not one for each
// length, each of a prefix no longer than the system opens.
Components resolve_existing_prefix(const fs::path& path) {
  Components parts = components_of(path);
  bool climbs = false;
  for (const fs::path& c : parts.names) climbs = climbs || c == "..";
  // The prefixes are leading parts of one joined text, made in one pass and
  // no further than a prefix can resolve: no system call takes a longer
  // path, so no longer prefix without ".." resolves.
  const std::size_t longest_opened = longest_opened_path();
  PathBuilder builder(parts.root);
  std::vector<std::size_t> ends;
  for (const fs::path& c : parts.names) {
    if (!climbs && builder.native().size() > longest_opened) break;
    builder.append(c);
    ends.push_back(builder.native().size());
  }
  const fs::path::string_type& joined = builder.native();
  std::size_t longest = ends.size();
  if (!climbs)
    while (longest > 0 && ends[longest - 1] > longest_opened) --longest;
  std::size_t found = 0;  // resolves; 0 when nothing does
  fs::path resolved;
  auto resolves = [&](std::size_t keep) {
    std::optional<fs::path> on_disk = path_on_disk(fs::path(joined.substr(0, ends[keep - 1])));
    if (!on_disk) return false;
    found = keep;
    resolved = std::move(*on_disk);
    return true;
  };
  if (longest > 0 && !resolves(longest) && (longest < 2 || !resolves(longest - 1))) {
    std::size_t lo = 1, hi = longest < 2 ? 0 : longest - 2;
    while (lo <= hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (resolves(mid)) lo = mid + 1;
      else hi = mid - 1;
    }
  }
  if (found == 0) return parts;
  Components out = components_of(resolved);
  out.names.insert(out.names.end(), std::make_move_iterator(parts.names.begin() + static_cast<std::ptrdiff_t>(found)),
                   std::make_move_iterator(parts.names.end()));
  return out;
}

// The path's text with its root kept as it is, "." and empty components
// dropped and each ".." removing the component before it; '/' between
// components.
std::string folded_text(const Components& path) {
  std::vector<const fs::path*> kept;
  for (const fs::path& c : path.names) {
    if (c.empty() || c == ".") continue;
    if (c == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(&c);
  }
  std::string text = path_text(path.root);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) text.push_back('/');
    text += path_text(*kept[i]);
  }
  return text;
}

fs::path before_nul(const fs::path& path) {
  const auto& native = path.native();
  const auto nul = native.find(fs::path::value_type{});
  return nul == fs::path::string_type::npos ? path : fs::path(native.substr(0, nul));
}

}  // namespace

bool key_inside(std::string_view key, std::string_view folder_key) {
  if (folder_key.empty() || key == folder_key) return true;
  // A root's key ("/", "c:/") ends in the separator itself.
  return key.size() > folder_key.size() && key.starts_with(folder_key) &&
         (folder_key.back() == '/' || key[folder_key.size()] == '/');
}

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
  // Read as the system reads it: on Windows "FalloutNV." opens FalloutNV.
  fs::path absolute = system_full_path(path);
  if (!absolute.is_absolute() && current_folder) absolute = system_full_path(*current_folder / absolute);
  // A relative path (no current folder known) is compared lexically: the file
  // system would resolve it against a folder we do not know.
  std::string text =
      folded_text(absolute.is_absolute() ? resolve_existing_prefix(absolute) : components_of(absolute));
  std::replace(text.begin(), text.end(), '\\', '/');
  while (!text.empty() && text.back() == '/') text.pop_back();
  return unicode_lowercase(text);
}

[[nodiscard]] std::expected<void, FolderRefusal> check_outside_game_folders(
    const fs::path& path, const KnownFolders& folders, const std::optional<fs::path>& current_folder) {
  const std::string key = path_comparison_key(path, current_folder);
  for (const auto& folder : game_user_folders(folders)) {
    if (!key_inside(key, path_comparison_key(folder, current_folder))) continue;
    return std::unexpected(FolderRefusal{
        path, fmt::format("it is inside the original game's user folder {}", path_text(folder))});
  }
  return {};
}

[[nodiscard]] std::expected<void, FolderRefusal> check_outside_game_folders(const fs::path& path) {
  std::error_code ec;
  fs::path current = fs::current_path(ec);
  std::optional<fs::path> current_folder;
  if (!ec) current_folder = std::move(current);
  return check_outside_game_folders(path, system_known_folders(), current_folder);
}

}  // namespace ziz::save
