/*
 * Locates the folder holding FalloutNV.esm and returns the first hit. find_game asks reg_value for
 * each installer key, then walks the folders from steam_dirs and the libraries listed in each
 * one's libraryfolders.vdf; data_dir makes the final check on every candidate. Registry access
 * goes through the System passed in, while file checks do not. A source that is absent or cannot
 * be read is passed over, so the result is nullopt only after all of them fail.
 */
#include "kzr/cooker/game.hpp"

#include <array>

#include "kzr/cooker/text.hpp"

namespace kzr::cooker {
namespace fs = std::filesystem;

namespace {

struct RegistryEntry {
  const char* key;
  const char* value;
};

// Row order is search order: the first value whose folder holds the game wins, so moving a row can
// change which install is picked.
constexpr std::array<RegistryEntry, 4> INSTALLER_KEYS = {{
    {"HKLM\\SOFTWARE\\WOW6432Node\\Bethesda Softworks\\FalloutNV", "Installed Path"},
    {"HKLM\\SOFTWARE\\Bethesda Softworks\\FalloutNV", "Installed Path"},
    {"HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games\\1454587428", "path"},
    {"HKLM\\SOFTWARE\\GOG.com\\Games\\1454587428", "path"},
}};

constexpr std::array<RegistryEntry, 2> STEAM_KEYS = {{
    {"HKCU\\Software\\Valve\\Steam", "SteamPath"},
    {"HKLM\\SOFTWARE\\WOW6432Node\\Valve\\Steam", "InstallPath"},
}};

constexpr const char* DEFAULT_STEAM = "C:\\Program Files (x86)\\Steam";

// Path components with "/" and "\" both separating; case matters.
std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  // A leading separator is kept as a part of its own, or /a and a would compare equal.
  bool rooted = !path.empty() && (path[0] == '/' || path[0] == '\\');
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  if (rooted) parts.insert(parts.begin(), "/");
  return parts;
}

}  // namespace

std::optional<fs::path> data_dir(const fs::path& folder) {
  for (const fs::path& candidate : {folder, folder / "Data"})
    if (is_file(candidate / "FalloutNV.esm")) return candidate;
  return std::nullopt;
}

std::optional<std::string> parse_reg_value(std::string_view output, std::string_view name) {
  // rest and line are views into this string, so it has to outlive the loop.
  std::string text = lossy_utf8(output);
  std::string_view rest = text;
  while (!rest.empty()) {
    size_t nl = rest.find('\n');
    std::string_view line = trim(rest.substr(0, nl));
    rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
    if (!line.starts_with(name)) continue;
    // A line of another type, such as REG_DWORD, falls out of the type loop and the search goes on
    // with the next line.
    std::string_view typed = trim(line.substr(name.size()));
    for (std::string_view type : {std::string_view("REG_SZ"), std::string_view("REG_EXPAND_SZ")})
      if (typed.starts_with(type)) return std::string(trim(typed.substr(type.size())));
  }
  return std::nullopt;
}

std::optional<std::string> reg_value(System& sys, const std::string& key, const std::string& name) {
  if (!sys.windows()) return std::nullopt;
  auto output = sys.capture("reg", {"query", key, "/v", name});
  if (!output) return std::nullopt;
  return parse_reg_value(*output, name);
}

std::vector<std::string> steam_library_paths(std::string_view vdf) {
  std::vector<std::string> paths;
  while (!vdf.empty()) {
    size_t nl = vdf.find('\n');
    std::string_view line = trim(vdf.substr(0, nl));
    vdf = nl == std::string_view::npos ? std::string_view{} : vdf.substr(nl + 1);
    if (!line.starts_with("\"path\"")) continue;
    std::string_view value = trim(line.substr(6));
    while (value.starts_with('"')) value.remove_prefix(1);
    while (value.ends_with('"')) value.remove_suffix(1);
    std::string path;
    for (size_t i = 0; i < value.size(); ++i) {
      // Of a doubled backslash the second is skipped, so D:\\Lib gives D:\Lib; a lone backslash is
      // kept.
      path += value[i];
      if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == '\\') ++i;
    }
    paths.push_back(std::move(path));
  }
  return paths;
}

std::vector<fs::path> steam_dirs(System& sys) {
  std::vector<std::string> candidates;
  for (const auto& [key, value] : STEAM_KEYS)
    if (auto v = reg_value(sys, key, value)) candidates.push_back(*v);
  candidates.emplace_back(DEFAULT_STEAM);
  std::vector<fs::path> dirs;
  std::vector<std::string> last;
  bool have_last = false;
  for (const auto& c : candidates) {
    if (!is_dir(path_of(c))) continue;
    auto parts = components(c);
    // Only the last kept folder is compared: A, A, B gives A, B, but A, B, A keeps all three.
    if (have_last && parts == last) continue;
    last = std::move(parts);
    have_last = true;
    dirs.push_back(path_of(c));
  }
  return dirs;
}

std::optional<fs::path> find_game(System& sys) {
  for (const auto& [key, value] : INSTALLER_KEYS) {
    if (auto folder = reg_value(sys, key, value))
      if (auto data = data_dir(path_of(*folder))) return data;
  }
  for (const auto& steam : steam_dirs(sys)) {
    // Steam's own folder comes first, so a game there is found even without a library list.
    std::vector<fs::path> libraries{steam};
    if (auto text = read_text_file(steam / "steamapps" / "libraryfolders.vdf"))
      for (auto& p : steam_library_paths(*text)) libraries.push_back(path_of(p));
    for (const auto& lib : libraries)
      if (auto data = data_dir(lib / "steamapps" / "common" / "Fallout New Vegas")) return data;
  }
  return std::nullopt;
}

}  // namespace kzr::cooker
