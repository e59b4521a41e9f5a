#include "ziz/game/data/file_access.hpp"
#include "ziz/game/data/file_writes.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <system_error>
#include <unordered_set>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/hash.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/path.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/data/file_times.hpp"
#include "ziz/game/data/ini_settings.hpp"
#include "ziz/game/state/mod_file_state.hpp"
#include "ziz/save/guard.hpp"

namespace ziz::game {

namespace fs = std::filesystem;

namespace {

std::mutex settings_lock;
FileSettings settings_value;

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The non-empty pieces between separators.
std::vector<std::string_view> pieces(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || is_separator(path[i])) {
      if (i > start) out.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// Windows opens "CON", "nul.txt" or "COM1.ini" as devices in every folder,
// and takes the superscript digits 1 to 3 for serial and printer ports too.
bool is_device_name(std::string_view piece) {
  std::string_view stem = piece.substr(0, piece.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  for (std::string_view device : {"con", "prn", "aux", "nul", "conin$", "conout$"})
    if (iequals(stem, device)) return true;
  if (stem.size() < 4 || !(istarts_with(stem, "com") || istarts_with(stem, "lpt"))) return false;
  const std::string_view number = stem.substr(3);
  if (number.size() == 1) return number[0] >= '0' && number[0] <= '9';
  return number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

// One ordinary component: not "." or "..", no NUL, not a device, no
// trailing dot or blank, which Windows trims away (".. " would climb), and
// not the name of a write's temporary file.
bool is_plain_piece(std::string_view piece) {
  if (piece == "." || piece == "..") return false;
  if (piece.find('\0') != std::string_view::npos) return false;
  if (piece.back() == '.' || piece.back() == ' ') return false;
  if (iends_with(piece, WRITE_TEMPORARY_SUFFIX)) return false;
  return !is_device_name(piece);
}

// ---- folder names ---------------------------------------------------------------
//
// A name that is not on disk as the script spells it is looked for without
// case among its folder's entries. Each folder's names are listed once and
// kept by their ASCII lower case, so that a script writing many new files
// into one folder pays a look-up for each, not a listing.
//
// The names stay true to the disk this way:
// - A look-up first reads the folder's stamp: its last-write time, which
//   the system moves whenever an entry is made, renamed or removed there
//   (by anyone), and which folder it is. Another stamp than the one the
//   names were taken at lists them again.
// - A file system's times move in steps of its clock (a few milliseconds;
//   two seconds on FAT), so a change within the step of the last change
//   may leave the time as it was. Names listed within that time of the
//   folder's last change are not kept for the next look-up.
// - The layer's own writes and removals put their name in or take it out,
//   and take the folder's new stamp, so that they cost no listing. What
//   another program changes within the same step as one of them is found
//   once the step has surely passed: the names are then listed once more.
// - A name found is checked on disk before it is answered.
// Past a bound of names in all the kept folders are dropped and listed
// afresh; a folder larger than the bound is listed at every look-up.

// The longest step of a file system's clock that the names allow for.
constexpr std::int64_t CLOCK_STEP_TICKS = std::int64_t{2} * 10'000'000;
constexpr std::chrono::steady_clock::duration CLOCK_STEP = std::chrono::seconds(2);
constexpr std::size_t KEPT_NAMES_LIMIT = std::size_t{1} << 20;
constexpr std::size_t KEPT_FOLDERS_LIMIT = 4096;

using NativeName = fs::path::string_type;

enum class Kept : std::uint8_t {
  listed_early,  // listed within the step of the stamp's change: listed again at the next look-up
  own_change,    // the stamp of the layer's own change: kept until the step has passed
  settled,       // listed when the stamp's step had passed: kept while the stamp stays
};

struct FolderNames {
  FolderStamp stamp;
  std::chrono::steady_clock::time_point since;  // when the stamp was first read
  Kept kept = Kept::listed_early;
  HashMap<std::string, std::vector<NativeName>> names;  // lower case -> the names as listed, in listing order
  std::size_t count = 0;
};

struct KeptFolders {
  std::mutex lock;
  HashMap<std::string, FolderNames> folders;  // by the folder path's own units
  std::size_t names = 0;
};

KeptFolders& kept_folders() {
  static KeptFolders kept;
  return kept;
}

std::string folder_key(const fs::path& folder) {
  const NativeName& n = folder.native();
  return std::string(reinterpret_cast<const char*>(n.data()), n.size() * sizeof(NativeName::value_type));
}

std::string entry_name(const fs::directory_entry& entry) { return path_text(entry.path().filename()); }

// The folder's entries by lower-case name; nothing when it cannot be listed.
// An entry that cannot be read ends the listing, which is then not kept.
std::optional<FolderNames> list_folder(const fs::path& folder, bool& whole) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  FolderNames out;
  whole = true;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    out.names[ascii_lowercase(entry_name(*it))].push_back(it->path().filename().native());
    ++out.count;
  }
  if (ec) whole = false;
  return out;
}

// The names that equal the piece without ASCII case, in listing order.
std::optional<std::vector<NativeName>> names_without_case(const fs::path& folder, std::string_view piece) {
  const std::string lowered = ascii_lowercase(piece);
  const std::optional<FolderStamp> stamp = folder.is_absolute() ? read_folder_stamp(folder) : std::nullopt;
  auto answer = [&](const FolderNames& f) {
    const auto it = f.names.find(lowered);
    return it == f.names.end() ? std::vector<NativeName>{} : it->second;
  };
  bool whole = false;
  if (!stamp) {
    std::optional<FolderNames> listed = list_folder(folder, whole);
    if (!listed) return std::nullopt;
    return answer(*listed);
  }
  KeptFolders& kept = kept_folders();
  std::lock_guard guard(kept.lock);
  const std::string key = folder_key(folder);
  const auto now = std::chrono::steady_clock::now();
  const std::int64_t file_now = file_time_now();
  auto it = kept.folders.find(key);
  const bool same = it != kept.folders.end() && it->second.stamp == *stamp;
  if (same && (it->second.kept == Kept::settled || (it->second.kept == Kept::own_change && now - it->second.since < CLOCK_STEP)))
    return answer(it->second);
  std::optional<FolderNames> listed = list_folder(folder, whole);
  if (!listed) return std::nullopt;
  listed->stamp = *stamp;
  listed->since = same ? it->second.since : now;
  const bool passed = file_now - stamp->last_write >= CLOCK_STEP_TICKS || now - listed->since >= CLOCK_STEP;
  listed->kept = passed ? Kept::settled : Kept::listed_early;
  std::vector<NativeName> found = answer(*listed);
  if (it != kept.folders.end()) {
    kept.names -= it->second.count;
    kept.folders.erase(it);
  }
  if (whole && listed->count <= KEPT_NAMES_LIMIT) {
    if (kept.names + listed->count > KEPT_NAMES_LIMIT || kept.folders.size() >= KEPT_FOLDERS_LIMIT) {
      kept.folders.clear();
      kept.names = 0;
    }
    kept.names += listed->count;
    kept.folders.emplace(key, *std::move(listed));
  }
  return found;
}

// A change the layer made in a kept folder: the name put in or taken out,
// and the folder's new stamp taken as the one its names hold.
void note_change(const fs::path& path, bool made) {
  const fs::path folder = path.parent_path();
  if (!folder.is_absolute()) return;
  KeptFolders& kept = kept_folders();
  std::lock_guard guard(kept.lock);
  const auto it = kept.folders.find(folder_key(folder));
  if (it == kept.folders.end()) return;
  FolderNames& f = it->second;
  const std::optional<FolderStamp> stamp = read_folder_stamp(folder);
  if (!stamp) {
    kept.names -= f.count;
    kept.folders.erase(it);
    return;
  }
  const NativeName name = path.filename().native();
  std::vector<NativeName>& same = f.names[ascii_lowercase(path_text(path.filename()))];
  const auto at = std::ranges::find(same, name);
  if (made && at == same.end()) {
    same.push_back(name);
    ++f.count;
    ++kept.names;
  } else if (!made && at != same.end()) {
    same.erase(at);
    --f.count;
    --kept.names;
  }
  if (f.stamp != *stamp) f.since = std::chrono::steady_clock::now();
  f.stamp = *stamp;
  f.kept = Kept::own_change;
}

}  // namespace

void note_entry_made(const fs::path& path) { note_change(path, true); }
void note_entry_removed(const fs::path& path) { note_change(path, false); }

namespace {

// The first entry of the folder, in listing order, whose name equals the
// piece without ASCII case and that passes `want`.
template <class Want>
std::optional<fs::path> match_entry(const fs::path& folder, std::string_view piece, Want want) {
  const std::optional<std::vector<NativeName>> names = names_without_case(folder, piece);
  if (!names) return std::nullopt;
  for (const NativeName& name : *names) {
    std::error_code ec;
    const fs::directory_entry entry(folder / fs::path(name), ec);
    if (!ec && want(entry)) return entry.path();
  }
  return std::nullopt;
}

bool is_folder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

bool is_plain_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

bool valid_unicode(const fs::path& p) {
#ifdef _WIN32
  const std::wstring& w = p.native();
  for (std::size_t i = 0; i < w.size(); ++i) {
    const wchar_t c = w[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 == w.size() || w[i + 1] < 0xDC00 || w[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
#else
  return is_valid_utf8(p.native());
#endif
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

// ---- path rules -------------------------------------------------------------------

std::string backslash_path(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '/') c = '\\';
    if (c == '\\' && out.empty()) continue;
    out.push_back(ascii_lower(c));
  }
  return out;
}

std::optional<fs::path> check_relative_path(const fs::path& root, std::string_view path) {
  if (!path.empty() && is_separator(path.front())) return std::nullopt;
  if (path.find(':') != std::string_view::npos) return std::nullopt;
  PathBuilder out(root);
  for (std::string_view piece : pieces(path)) {
    if (!is_plain_piece(piece)) return std::nullopt;
    out.append(path_of(piece));
  }
  return out.path();
}

std::optional<fs::path> find_folder_ignoring_case(const fs::path& root, std::string_view path) {
  if (!check_relative_path(root, path)) return std::nullopt;
  fs::path at = root;
  for (std::string_view piece : pieces(path)) {
    fs::path exact = at / path_of(piece);
    if (is_folder(exact)) {
      at = std::move(exact);
      continue;
    }
    auto found = match_entry(at, piece, [](const fs::directory_entry& e) {
      std::error_code ec;
      return e.is_directory(ec);
    });
    if (!found) return std::nullopt;
    at = std::move(*found);
  }
  return at;
}

std::optional<fs::path> find_file_ignoring_case(const fs::path& root, std::string_view path) {
  if (!check_relative_path(root, path)) return std::nullopt;
  const std::size_t cut = path.find_last_of("\\/");
  const std::string_view folder_part = cut == std::string_view::npos ? std::string_view{} : path.substr(0, cut);
  const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  if (name.empty()) return std::nullopt;
  const std::optional<fs::path> folder = find_folder_ignoring_case(root, folder_part);
  if (!folder) return std::nullopt;
  fs::path exact = *folder / path_of(name);
  if (is_plain_file(exact)) return exact;
  return match_entry(*folder, name, [](const fs::directory_entry& e) {
    std::error_code ec;
    return e.is_regular_file(ec);
  });
}

std::optional<fs::path> locate_in_root(const fs::path& root, std::string_view path) {
  std::optional<fs::path> joined = check_relative_path(root, path);
  if (!joined) return std::nullopt;
  std::error_code ec;
  if (fs::exists(*joined, ec)) return joined;
  fs::path at = root;
  for (std::string_view piece : pieces(path)) {
    fs::path exact = at / path_of(piece);
    if (fs::exists(exact, ec)) {
      at = std::move(exact);
      continue;
    }
    auto found = match_entry(at, piece, [](const fs::directory_entry&) { return true; });
    if (!found) return std::nullopt;
    at = std::move(*found);
  }
  return at;
}

std::optional<fs::path> write_location(const fs::path& root, std::string_view path) {
  if (!check_relative_path(root, path)) return std::nullopt;
  const std::vector<std::string_view> names = pieces(path);
  fs::path at = root;
  std::size_t i = 0;
  // Matched against the folder while every name so far is an existing entry;
  // the names after the first new one are taken as given.
  for (; i < names.size(); ++i) {
    fs::path exact = at / path_of(names[i]);
    const bool last = i + 1 == names.size();
    if (last ? is_plain_file(exact) : is_folder(exact)) {
      at = std::move(exact);
      continue;
    }
    std::optional<fs::path> match = match_entry(at, names[i], [last](const fs::directory_entry& e) {
      std::error_code ec;
      return last ? e.is_regular_file(ec) : e.is_directory(ec);
    });
    if (!match) break;
    at = std::move(*match);
  }
  if (i == names.size()) return at;
  PathBuilder rest(at);  // a long tail costs its length once
  for (; i < names.size(); ++i) rest.append(path_of(names[i]));
  return rest.path();
}

bool may_write_path(const fs::path& path) {
  if (!save::check_outside_game_folders(path)) return false;
  const FileSettings s = file_settings();
  if (!s.write_folder || !valid_unicode(*s.write_folder)) return false;
  std::error_code ec;
  std::optional<fs::path> current;
  if (fs::path here = fs::current_path(ec); !ec) current = std::move(here);
  const std::string key = save::path_comparison_key(path, current);
  const std::string write_key = save::path_comparison_key(*s.write_folder, current);
  if (key == write_key || !save::key_inside(key, write_key)) return false;
  if (s.roots.empty()) return true;
  const fs::path& data = s.roots.back();
  if (!valid_unicode(data)) return false;
  if (save::key_inside(key, save::path_comparison_key(data, current))) return false;
  const fs::path game = data.parent_path();
  return game.empty() || !save::key_inside(key, save::path_comparison_key(game, current));
}

// ---- roots ------------------------------------------------------------------------

std::vector<fs::path> search_roots(const FileSettings& s) {
  if (s.folder_root_count && s.exists_hook && *s.folder_root_count < s.roots.size()) {
    std::vector<fs::path> out(s.roots.begin(), s.roots.begin() + static_cast<std::ptrdiff_t>(*s.folder_root_count));
    out.push_back(s.roots.back());
    return out;
  }
  return s.roots;
}

std::vector<fs::path> roots_for_path(const FileSettings& s, std::string_view path) {
  if (path.find_first_of("\\/") == std::string_view::npos) return s.roots;
  return search_roots(s);
}

bool has_host_file_hook(const FileSettings& s) { return s.exists_hook != nullptr; }

std::optional<fs::path> last_root() {
  const FileSettings s = file_settings();
  if (s.roots.empty()) return std::nullopt;
  return s.roots.back();
}

std::vector<std::string> loaded_archive_names() { return file_settings().archives; }

// ---- reading ----------------------------------------------------------------------

std::optional<FileBytes> read_file_bytes(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec || size > MOD_FILE_READ_LIMIT) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  FileBytes out(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
  out.resize(static_cast<std::size_t>(in.gcount()));
  // A file that grew since its size was taken is read to the limit only.
  std::array<char, 4096> more;
  while (in && out.size() <= MOD_FILE_READ_LIMIT) {
    in.read(more.data(), more.size());
    out.insert(out.end(), more.data(), more.data() + in.gcount());
  }
  if (in.bad() || out.size() > MOD_FILE_READ_LIMIT) return std::nullopt;
  return out;
}

// A path the rules refuse is missing for the host's exists hook too.
bool mod_file_exists(std::string_view path) {
  if (!check_relative_path({}, path)) return false;
  const FileSettings s = file_settings();
  if (s.exists_hook && (*s.exists_hook)(path)) return true;
  for (const fs::path& root : roots_for_path(s, path)) {
    const std::optional<fs::path> joined = check_relative_path(root, path);
    if (is_plain_file(*joined) || find_file_ignoring_case(root, path)) return true;
  }
  return false;
}

// The host reads the path as it stands, so a path the rules refuse is
// missing for it too.
std::optional<FileBytes> host_read_file(std::string_view path) {
  if (!check_relative_path({}, path)) return std::nullopt;
  const FileSettings s = file_settings();
  if (!s.read_hook) return std::nullopt;
  return (*s.read_hook)(path);
}

std::vector<std::string> host_folder_listing(const FileSettings& s, std::string_view folder) {
  if (!s.list_hook || !check_relative_path({}, folder)) return {};
  const std::string key = backslash_path(folder);
  std::vector<std::string> out;
  for (std::string& entry : (*s.list_hook)(key)) {
    if (key.empty()) {
      if (!entry.empty()) out.push_back(std::move(entry));
      continue;
    }
    const std::size_t cut = key.size() + 1;
    if (entry.size() <= cut || (static_cast<unsigned char>(entry[cut]) & 0xC0) == 0x80) continue;
    out.push_back(entry.substr(cut));
  }
  return out;
}

std::optional<FileBytes> find_mod_file(std::string_view path) {
  const FileSettings s = file_settings();
  for (const fs::path& root : roots_for_path(s, path)) {
    if (auto found = locate_in_root(root, path))
      if (auto bytes = read_file_bytes(*found)) return bytes;
  }
  return std::nullopt;
}

std::optional<FileBytes> find_mod_file_or_host(std::string_view path) {
  if (auto bytes = find_mod_file(path)) return bytes;
  return host_read_file(path);
}

std::optional<FileBytes> read_mod_file(std::string_view path) {
  std::string copy(path);
  std::ranges::replace(copy, '/', '\\');
  const FileSettings s = file_settings();
  for (const fs::path& root : roots_for_path(s, copy)) {
    if (auto found = find_file_ignoring_case(root, copy))
      if (auto bytes = read_file_bytes(*found)) return bytes;
  }
  if (!s.exists_hook || !s.read_hook || !check_relative_path({}, copy) || !(*s.exists_hook)(copy)) return std::nullopt;
  return (*s.read_hook)(copy);
}

bool contains_prefixed_string(std::span<const std::uint8_t> bytes, std::string_view text) {
  if (text.empty() || text.size() > 0xFFFFFFFFu) return false;
  std::vector<std::uint8_t> pattern;
  pattern.reserve(text.size() + 4);
  const auto n = static_cast<std::uint32_t>(text.size());
  for (int i = 0; i < 4; ++i) pattern.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
  pattern.insert(pattern.end(), text.begin(), text.end());
  if (bytes.size() < pattern.size()) return false;
  const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
  return std::search(bytes.begin(), bytes.end(), searcher) != bytes.end();
}

// ---- folders ----------------------------------------------------------------------

namespace {

// Past this many entries a walk lists no more: links between sibling folders
// could otherwise make a tree of a few folders look endless.
constexpr std::size_t FOLDER_WALK_ENTRY_LIMIT = std::size_t{1} << 20;

struct Walk {
  bool recursive = false;
  std::vector<fs::path> stack;  // canonical paths of the folders being walked
  std::unordered_set<std::string> seen;
  std::vector<std::string> out;
  std::size_t entries = 0;
};

bool on_stack(const std::vector<fs::path>& stack, const fs::path& p) {
  return std::ranges::any_of(stack, [&](const fs::path& s) { return s.compare(p) == 0; });
}

void walk_folder_into(const fs::path& folder, const std::string& prefix, Walk& walk) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec || ++walk.entries > FOLDER_WALK_ENTRY_LIMIT) return;
    const std::string name = entry_name(*it);
    const std::string rel = prefix.empty() ? name : fmt::format("{}\\{}", prefix, name);
    std::error_code meta;
    if (it->is_directory(meta) && !meta) {
      if (!walk.recursive || walk.stack.size() > FOLDER_WALK_DEPTH_LIMIT) continue;
      fs::path canonical;
      std::error_code link;
      if (walk.stack.empty() || it->is_symlink(link)) {
        canonical = fs::canonical(it->path(), link);
        if (link) continue;
      } else {
        canonical = walk.stack.back() / it->path().filename();
      }
      if (on_stack(walk.stack, canonical)) continue;
      walk.stack.push_back(std::move(canonical));
      walk_folder_into(it->path(), rel, walk);
      walk.stack.pop_back();
      continue;
    }
    if (walk.seen.insert(ascii_lowercase(rel)).second) walk.out.push_back(rel);
  }
}

void sort_without_case(std::vector<std::string>& names) {
  std::ranges::stable_sort(names, [](const std::string& a, const std::string& b) { return icompare(a, b) < 0; });
}

void sort_without_case(std::vector<IniFile>& files) {
  std::ranges::stable_sort(files, [](const IniFile& a, const IniFile& b) { return icompare(a.name, b.name) < 0; });
}

IniFile ini_file(std::string name, const FileBytes& bytes) { return {std::move(name), strip_bom(latin1_to_string(bytes))}; }

}  // namespace

std::vector<std::string> walk_mod_folder(std::string_view folder, bool recursive) {
  const FileSettings s = file_settings();
  Walk walk;
  walk.recursive = recursive;
  for (const fs::path& root : search_roots(s)) {
    const std::optional<fs::path> found = find_folder_ignoring_case(root, folder);
    if (!found) continue;
    walk.stack.clear();
    std::error_code ec;
    if (fs::path canonical = fs::canonical(*found, ec); !ec) walk.stack.push_back(std::move(canonical));
    walk_folder_into(*found, {}, walk);
  }
  for (std::string& entry : host_folder_listing(s, folder)) {
    if (!recursive && entry.find('\\') != std::string::npos) continue;
    if (walk.seen.insert(entry).second) walk.out.push_back(std::move(entry));
  }
  sort_without_case(walk.out);
  return std::move(walk.out);
}

std::vector<IniFile> read_ini_files_on_disk(std::span<const fs::path> roots, std::string_view folder) {
  std::unordered_set<std::string> seen;
  std::vector<std::pair<std::string, fs::path>> kept;
  for (const fs::path& root : roots) {
    const std::optional<fs::path> found = find_folder_ignoring_case(root, folder);
    if (!found) continue;
    std::error_code ec;
    fs::directory_iterator it(*found, ec);
    if (ec) continue;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
      if (ec) break;
      std::error_code meta;
      if (!it->is_regular_file(meta) || meta) continue;
      std::string name = entry_name(*it);
      std::string lower = ascii_lowercase(name);
      if (lower.size() <= 3 || !lower.ends_with(".ini") || !seen.insert(std::move(lower)).second) continue;
      kept.emplace_back(std::move(name), it->path());
    }
  }
  std::ranges::stable_sort(kept, [](const auto& a, const auto& b) { return icompare(a.first, b.first) < 0; });
  std::vector<IniFile> out;
  for (auto& [name, location] : kept)
    if (auto bytes = read_file_bytes(location)) out.push_back(ini_file(std::move(name), *bytes));
  return out;
}

std::vector<IniFile> read_ini_files(std::string_view folder) {
  const FileSettings s = file_settings();
  const std::vector<fs::path> roots = search_roots(s);
  std::vector<IniFile> out = read_ini_files_on_disk(roots, folder);
  if (roots.size() < s.roots.size()) {
    std::unordered_set<std::string> seen;
    for (const IniFile& f : out) seen.insert(ascii_lowercase(f.name));
    for (std::string& entry : host_folder_listing(s, folder)) {
      if (entry.find('\\') != std::string::npos || entry.size() <= 3 || !entry.ends_with(".ini")) continue;
      // Names are kept once without case, as on disk.
      if (!seen.insert(ascii_lowercase(entry)).second || !s.read_hook) continue;
      if (auto bytes = (*s.read_hook)(fmt::format("{}\\{}", backslash_path(folder), entry)))
        out.push_back(ini_file(std::move(entry), *bytes));
    }
    sort_without_case(out);
  }
  return out;
}

std::vector<IniFile> ini_files_with_written(const ModFileState& state, std::string_view folder) {
  std::map<std::string, IniFile> files;
  for (IniFile& f : read_ini_files(folder)) {
    std::string key = ascii_lowercase(f.name);
    files.insert_or_assign(std::move(key), std::move(f));
  }
  std::string prefix = backslash_path(folder);
  while (prefix.ends_with('\\')) prefix.pop_back();
  prefix.push_back('\\');
  for (const auto& [key, text] : state.written_texts) {
    if (!key.starts_with(prefix)) continue;
    const std::string rest = key.substr(prefix.size());
    if (rest.find('\\') != std::string::npos || rest.size() < 4 || !rest.ends_with(".ini")) continue;
    files.insert_or_assign(rest, IniFile{rest, strip_bom(text)});
  }
  std::vector<IniFile> out;
  out.reserve(files.size());
  for (auto& [key, file] : files) out.push_back(std::move(file));
  return out;
}

// ---- texts ------------------------------------------------------------------------

std::string latin1_to_string(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::uint8_t b : bytes) append_utf8(out, b);
  return out;
}

namespace {

// U+0080 to U+00FF: a lead byte C2 or C3 and one continuation byte. No other
// UTF-8 sequence holds either byte, so a pair of them is always one
// character, and everything else stays byte for byte.
bool is_latin1_pair(std::string_view text, std::size_t i) {
  const auto b = static_cast<std::uint8_t>(text[i]);
  return (b == 0xC2 || b == 0xC3) && i + 1 < text.size() && (static_cast<std::uint8_t>(text[i + 1]) & 0xC0) == 0x80;
}

// The length of the run of ASCII bytes at `i`, found eight at a time.
std::size_t ascii_run(std::string_view text, std::size_t i) {
  const std::size_t start = i;
  for (std::uint64_t word; i + 8 <= text.size(); i += 8) {
    std::memcpy(&word, text.data() + i, 8);
    if ((word & 0x8080808080808080u) != 0) break;
  }
  while (i < text.size() && static_cast<std::uint8_t>(text[i]) < 0x80) ++i;
  return i - start;
}

}  // namespace

FileBytes string_to_latin1(std::string_view text) {
  FileBytes out(text.size());
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (const std::size_t run = ascii_run(text, i); run > 0) {
      std::memcpy(out.data() + n, text.data() + i, run);
      n += run;
      i += run - 1;
    } else if (is_latin1_pair(text, i)) {
      out[n++] = static_cast<std::uint8_t>(((text[i] & 0x03) << 6) | (text[i + 1] & 0x3F));
      ++i;
    } else {
      out[n++] = static_cast<std::uint8_t>(text[i]);
    }
  }
  out.resize(n);
  return out;
}

std::size_t latin1_size(std::string_view text) {
  std::size_t pairs = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    i += ascii_run(text, i);
    if (i < text.size() && is_latin1_pair(text, i)) ++pairs, ++i;
  }
  return text.size() - pairs;
}

std::string strip_bom(std::string text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  else if (text.starts_with("\xC3\xAF\xC2\xBB\xC2\xBF")) text.erase(0, 6);
  return text;
}

std::optional<std::string> arg_text(std::span<const script::ScriptValue> args, std::size_t index) {
  if (index >= args.size()) return std::nullopt;
  const script::ScriptValue& v = args[index];
  if (const auto* n = v.as_num()) return shortest_text(n->value);
  if (const auto* s = v.as_str()) return s->text;
  return std::nullopt;
}

std::string value_text(const script::ScriptValue& value) {
  if (const auto* n = value.as_num()) return number_setting_text(n->value);
  if (const auto* r = value.as_ref()) return fmt::format("{:08X}", r->id);
  if (const auto* s = value.as_str()) return s->text;
  return {};
}

}  // namespace ziz::game
