/*
 * Lists one folder by merging what several roots hold with what the host reports. Roots are walked
 * in search order and a lower-case set of seen names decides, so the first root with a name wins
 * and the host comes last. The two public functions differ in which entries they admit and in when
 * they ask the host.
 */
#include "ziz/game/anim/folder_listings.hpp"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/files/mod_files.hpp"

namespace ziz::game {

namespace fs = std::filesystem;

namespace {

std::string entry_name(const fs::path& p) {
  const std::u8string u = p.filename().u8string();
  return utf8_replacing_invalid(std::string_view(reinterpret_cast<const char*>(u.data()), u.size()));
}

// The entries of the folder below one root, sorted by name so that the
// order does not hang on the file system; nothing when it is not there.
std::vector<fs::directory_entry> folder_entries(const fs::path& root, std::string_view folder) {
  std::vector<fs::directory_entry> out;
  const std::optional<fs::path> dir = find_folder_ignoring_case(root, folder);
  if (!dir) return out;
  std::error_code ec;
  // The error_code forms keep an unreadable folder from throwing. A failed step ends the loop, and
  // the entries gathered so far are still returned.
  for (fs::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec)) out.push_back(*it);
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  return out;
}

}  // namespace

std::vector<FolderFile> list_folder_files(std::string_view folder) {
  const FileSettings settings = file_settings();
  const std::vector<fs::path> roots = search_roots(settings);
  std::vector<FolderFile> out;
  std::set<std::string> seen;
  for (const fs::path& root : roots)
    for (const fs::directory_entry& e : folder_entries(root, folder)) {
      std::error_code ec;
      // symlink_status does not follow links, so a link to a file is left out along with the
      // subfolders. The test comes before the name is marked as seen; otherwise a subfolder in one
      // root would hide a file of that name in a later root.
      if (fs::symlink_status(e.path(), ec).type() != fs::file_type::regular) continue;
      std::string name = entry_name(e.path());
      if (!seen.insert(ascii_lowercase(name)).second) continue;
      const std::u8string full = e.path().u8string();
      out.push_back(FolderFile{std::move(name), std::string(full.begin(), full.end()), false});
    }
  if (roots.size() < settings.roots.size())
    for (std::string& name : host_folder_listing(settings, folder)) {
      // A backslash means that the host's entry lies in a subfolder.
      if (name.find('\\') != std::string::npos || !seen.insert(ascii_lowercase(name)).second) continue;
      std::string path = fmt::format("{}\\{}", folder, name);
      out.push_back(FolderFile{std::move(name), std::move(path), true});
    }
  return out;
}

std::vector<std::string> list_folder_names(std::string_view folder) {
  const FileSettings settings = file_settings();
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const fs::path& root : search_roots(settings))
    for (const fs::directory_entry& e : folder_entries(root, folder)) {
      std::string name = entry_name(e.path());
      // Entry types are not checked here, so a folder in an earlier root does hide a later file of
      // the same name.
      if (seen.insert(ascii_lowercase(name)).second) out.push_back(std::move(name));
    }
  for (std::string& name : host_folder_listing(settings, folder))
    if (name.find('\\') == std::string::npos && seen.insert(ascii_lowercase(name)).second) out.push_back(std::move(name));
  return out;
}

}  // namespace ziz::game
