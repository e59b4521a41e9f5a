/*
 * Scans an animation override folder and sorts its ".kf" files into first-person and third-person
 * lists, with variants for folders named after mod numbers. scan_anim_folder groups files by view,
 * mod mask and subfolder, because each subfolder may have its own chances.txt. read_anim_chances
 * turns that text into weights, form_sets gathers the weighted files into sets, and add_to_view
 * appends the outcome to the views it applies to. The folder itself is passed in, and the result
 * is built only from local state.
 */
#include "ziz/game/anim/override_folders.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/files/mod_files.hpp"
#include "ziz/game/state/utilities.hpp"

namespace ziz::game {

namespace {

// The result has at least one element, even for an empty path, which scan_anim_folder needs when
// it takes the element count minus one.
std::vector<std::string_view> split_backslash(std::string_view path) {
  std::vector<std::string_view> out;
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find('\\', start);
    out.push_back(path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

// The byte position and length of the last white-space character of a
// UTF-8 text.
std::optional<std::pair<std::size_t, std::size_t>> last_white_space(std::string_view s) {
  std::optional<std::pair<std::size_t, std::size_t>> found;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte alone gives the length, and a sequence cut off by the end of the text is
    // stepped over one byte at a time.
    std::size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (i + len > s.size()) len = 1;
    // The shifted mask keeps the payload bits of the lead byte: for length 3 it is 0x0F, so E3 80
    // 80 decodes to U+3000, a white-space character three bytes long.
    char32_t cp = len == 1 ? b : static_cast<char32_t>(b & (0x7F >> len));
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    if (is_white_space(cp)) found = std::pair{i, len};
    i += len;
  }
  return found;
}


// The files of one subfolder, which share one chances.txt. The directory keeps the spelling of the
// first file met, while the map key is in lower case.
struct FolderGroup {
  std::string directory;
  std::vector<std::string> files;
};
using GroupKey = std::tuple<std::uint8_t, std::uint8_t, std::string>;

// Mask 0 means no mod folder, and its files go to the view's general lists. Other masks go to the
// variant with exactly that mask, created on first use.
void add_to_view(std::vector<std::string>& files, std::vector<WeightedSet>& sets, std::vector<ModVariant>& variants,
                 std::uint8_t mask, const std::vector<std::string>& plain, const std::vector<WeightedSet>& new_sets) {
  if (mask == 0) {
    files.insert(files.end(), plain.begin(), plain.end());
    sets.insert(sets.end(), new_sets.begin(), new_sets.end());
    return;
  }
  // Orders masks by the number of bits, then by value: 1, 2, 4, 3, 5, 6, 7.
  auto order = [](std::uint8_t m) { return std::pair{std::popcount(m), m}; };
  auto it = std::find_if(variants.begin(), variants.end(), [&](const ModVariant& v) { return order(v.mask) >= order(mask); });
  // The search stopped at the first mask that is not smaller, so inserting there keeps the
  // variants sorted. The iterator must be taken anew, since the insertion may move the vector.
  if (it == variants.end() || it->mask != mask) it = variants.insert(it, ModVariant{{}, {}, mask});
  it->files.insert(it->files.end(), plain.begin(), plain.end());
  it->sets.insert(it->sets.end(), new_sets.begin(), new_sets.end());
}

std::string file_name_lower(std::string_view path) {
  const std::size_t slash = path.rfind('\\');
  return ascii_lowercase(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Splits weighted files into sets by the part of the name before the last '_'. idle_1, idle_2,
// walk_1 and walk_2 give the sets "idle" and "walk"; if walk_2 is absent, all three files form one
// set.
std::vector<WeightedSet> form_sets(const std::vector<WeightedFile>& weighted) {
  std::vector<std::string> stems;
  std::vector<std::string> prefixes;
  std::map<std::string, std::size_t> counts;
  for (const WeightedFile& f : weighted) {
    std::string stem = file_name_lower(f.path);
    if (stem.ends_with(".kf")) stem.resize(stem.size() - 3);
    const std::size_t us = stem.rfind('_');
    std::string prefix = us == std::string::npos ? std::string() : stem.substr(0, us);
    // Stems are counted together with prefixes, so "idle.kf" and "idle_1.kf" reach a count of 2
    // for "idle" and end up under the same key.
    ++counts[stem];
    if (!prefix.empty()) ++counts[prefix];
    stems.push_back(std::move(stem));
    prefixes.push_back(std::move(prefix));
  }
  std::map<std::string, WeightedSet> by_key;
  for (std::size_t i = 0; i < weighted.size(); ++i) {
    const bool use_prefix = !prefixes[i].empty() && counts[prefixes[i]] >= 2;
    by_key[use_prefix ? prefixes[i] : stems[i]].push_back(weighted[i]);
  }
  std::vector<WeightedSet> sets;
  // Splitting needs at least two groups with at least two files each; one lone file keeps
  // everything together.
  const bool split = by_key.size() >= 2 &&
                     std::all_of(by_key.begin(), by_key.end(), [](const auto& kv) { return kv.second.size() >= 2; });
  if (split)
    for (auto& [key, set] : by_key) sets.push_back(std::move(set));
  else
    sets.push_back(weighted);
  // Zero weights go only after the grouping, so such a file still counts when the split is
  // decided. A set may become empty by this and is then removed.
  for (WeightedSet& set : sets) std::erase_if(set, [](const WeightedFile& f) { return !(f.weight > 0); });
  std::erase_if(sets, [](const WeightedSet& s) { return s.empty(); });
  return sets;
}

}  // namespace

std::string anim_folder_key(std::string_view folder) {
  std::string out(folder);
  std::replace(out.begin(), out.end(), '/', '\\');
  const std::size_t first = out.find_first_not_of('\\');
  if (first == std::string::npos) return {};
  // Separators are cut at both ends only; doubled ones inside stay part of the key.
  out = out.substr(first, out.find_last_not_of('\\') - first + 1);
  return ascii_lowercase(out);
}

std::optional<std::uint8_t> parse_mod_folder_name(std::string_view name) {
  const std::string lower = ascii_lowercase(name);
  if (lower.size() < 4 || lower.size() > 6 || !lower.starts_with("mod")) return std::nullopt;
  std::uint8_t mask = 0;
  for (char c : std::string_view(lower).substr(3)) {
    if (c < '1' || c > '3') return std::nullopt;
    // Digit d sets bit d - 1, so "mod13" and "mod31" both give 5, while a repeated digit as in
    // "mod11" is refused.
    const auto bit = static_cast<std::uint8_t>(1U << (c - '1'));
    if ((mask & bit) != 0) return std::nullopt;
    mask |= bit;
  }
  return mask;
}

std::map<std::string, double> read_anim_chances(std::string_view text) {
  std::map<std::string, double> table;
  while (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  for (std::string_view line : lines) {
    std::size_t cut = line.size();
    // A mark that does not occur gives npos, which the minimum ignores, so the earliest comment
    // mark cuts the line.
    for (std::string_view mark : {std::string_view(";"), std::string_view("#"), std::string_view("//")})
      cut = std::min(cut, line.find(mark));
    line = trim_white_space(line.substr(0, cut));
    if (line.empty()) continue;
    std::size_t sep = line.find_first_of("=:");
    std::size_t sep_len = 1;
    if (sep == std::string_view::npos) {
      // Without '=' or ':' the last white space separates, so that names may contain spaces: "my
      // idle 30" gives "my idle" and 30.
      const auto ws = last_white_space(line);
      if (!ws) continue;
      sep = ws->first;
      sep_len = ws->second;
    }
    std::string_view raw_name = trim_white_space(line.substr(0, sep));
    while (raw_name.starts_with('"')) raw_name.remove_prefix(1);
    while (raw_name.ends_with('"')) raw_name.remove_suffix(1);
    std::string name(trim_white_space(raw_name));
    std::replace(name.begin(), name.end(), '/', '\\');
    // Only the file name counts, since the table serves a single folder.
    if (const std::size_t slash = name.rfind('\\'); slash != std::string::npos) name = name.substr(slash + 1);
    name = ascii_lowercase(trim_white_space(name));
    if (name.empty()) continue;
    std::string_view value = trim_white_space(line.substr(sep + sep_len));
    // The percent sign is dropped without scaling: "30%" and "30" are the same weight.
    if (value.ends_with('%')) value = trim_white_space(value.substr(0, value.size() - 1));
    // Zero passes here and is kept in the table; form_sets later removes files with that weight.
    if (value.empty() || value.starts_with('-')) continue;
    // A weight past the largest double is no weight.
    const std::optional<double> weight = parse_finite_decimal<double>(value);
    if (!weight) continue;
    // The last line for a name wins.
    table.insert_or_assign(std::move(name), *weight);
  }
  return table;
}

AnimFolderScan scan_anim_folder(std::string_view folder, const std::set<std::string>& configured) {
  const std::string base = fmt::format("meshes\\{}\\{}", ANIM_OVERRIDE_FOLDER, folder);
  const std::string key = anim_folder_key(folder);
  std::map<GroupKey, FolderGroup> groups;
  for (const std::string& rel : walk_mod_folder(base, true)) {
    if (!iends_with(rel, ".kf")) continue;
    // The parts are views into rel and must not outlive this pass of the loop.
    const std::vector<std::string_view> parts = split_backslash(rel);
    const std::span<const std::string_view> dirs(parts.data(), parts.size() - 1);
    if (std::any_of(dirs.begin(), dirs.end(), [](std::string_view d) { return iends_with(d, ".mohidden"); })) continue;
    if (!configured.empty()) {
      std::string probe = key;
      bool nested = false;
      // A deeper folder that is configured itself claims its own files, so they are left out here.
      // For key "a" and file "b\c\x.kf" the probes are "a\b" and "a\b\c"; "a" alone is not probed,
      // or the folder would exclude itself.
      for (std::string_view d : dirs) {
        probe += '\\';
        probe += ascii_lowercase(d);
        if (configured.contains(probe)) {
          nested = true;
          break;
        }
      }
      if (nested) continue;
    }
    // 0 stands for both views, 1 for third person and 2 for first person.
    std::uint8_t view_class = 0;
    if (!dirs.empty()) {
      if (iequals(dirs[0], "_male")) view_class = 1;
      if (iequals(dirs[0], "_1stperson")) view_class = 2;
    }
    const std::span<const std::string_view> rest = view_class != 0 ? dirs.subspan(1) : dirs;
    // A view folder counts only at the top; a file with another one further down is skipped.
    if (std::any_of(rest.begin(), rest.end(),
                    [](std::string_view d) { return iequals(d, "_male") || iequals(d, "_1stperson"); }))
      continue;
    std::uint8_t mask = 0;
    // Nested mod folders add up: "mod1\mod2" gives mask 3. Folders with other names contribute 0.
    for (std::string_view d : rest) mask |= parse_mod_folder_name(d).value_or(0);
    std::string sub;
    for (std::size_t i = 0; i < dirs.size(); ++i) {
      if (i != 0) sub += '\\';
      sub += dirs[i];
    }
    // The lower-case key puts "Mod1" and "mod1" from different roots into one group.
    auto [it, inserted] = groups.try_emplace(GroupKey{view_class, mask, ascii_lowercase(sub)});
    if (inserted) it->second.directory = sub.empty() ? base : fmt::format("{}\\{}", base, sub);
    // Stored paths leave out "meshes\", while the group's directory keeps it for reading
    // chances.txt.
    it->second.files.push_back(fmt::format("{}\\{}\\{}", ANIM_OVERRIDE_FOLDER, folder, rel));
  }
  AnimFolderScan scan;
  for (const auto& [gkey, group] : groups) {
    const auto [view_class, mask, sub] = gkey;
    std::map<std::string, double> chances;
    if (const std::optional<FileBytes> bytes = read_mod_file(fmt::format("{}\\chances.txt", group.directory)))
      chances = read_anim_chances(
          utf8_replacing_invalid(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));
    std::vector<std::string> plain;
    std::vector<WeightedSet> sets;
    if (chances.empty()) {
      plain = group.files;
    } else {
      std::vector<WeightedFile> weighted;
      std::vector<std::string> unweighted;
      for (const std::string& path : group.files) {
        const std::string name = file_name_lower(path);
        auto hit = chances.find(name);
        // An entry in chances.txt may name the file with or without ".kf"; the full name is tried
        // first.
        if (hit == chances.end() && name.ends_with(".kf")) hit = chances.find(name.substr(0, name.size() - 3));
        if (hit != chances.end())
          weighted.push_back(WeightedFile{path, hit->second});
        else
          unweighted.push_back(path);
      }
      // When no entry matches a file, the group is treated as if it had no chances.txt.
      if (weighted.empty()) {
        plain = group.files;
      } else {
        plain = std::move(unweighted);
        sets = form_sets(weighted);
      }
    }
    // Reached when every file has a weight of zero; stopping here avoids creating an empty
    // variant.
    if (plain.empty() && sets.empty()) continue;
    // Testing against the opposite class sends a group of class 0 into both views.
    if (view_class != 2) add_to_view(scan.third_files, scan.third_sets, scan.third_mod_variants, mask, plain, sets);
    if (view_class != 1) add_to_view(scan.first_files, scan.first_sets, scan.first_mod_variants, mask, plain, sets);
  }
  return scan;
}

}  // namespace ziz::game
