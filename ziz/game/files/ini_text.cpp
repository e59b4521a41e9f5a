#include "ziz/game/files/ini_text.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/files/file_access.hpp"
#include "ziz/game/files/mod_files.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"

namespace ziz::game {

namespace {

std::string_view trim(std::string_view s) { return trim_white_space(s); }

// Calls `f` with each line, as `split_lines` cuts them.
template <class F>
void for_each_line(std::string_view text, F f) {
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (nl == std::string_view::npos) {
      text = {};
    } else {
      text.remove_prefix(nl + 1);
      if (line.ends_with('\r')) line.remove_suffix(1);
    }
    f(line);
  }
}

// The header's section name (case kept) for a trimmed line that begins '['.
std::string_view header_name(std::string_view trimmed) {
  std::string_view name = trimmed.substr(1);
  while (name.ends_with(']')) name.remove_suffix(1);
  return trim(name);
}

struct Setting {
  std::string_view key;
  std::string_view value;
};

std::optional<Setting> setting_of(std::string_view trimmed) {
  const std::size_t eq = trimmed.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  std::string_view value = trimmed.substr(eq + 1);
  value = trim(value.substr(0, value.find(';')));
  return Setting{trim(trimmed.substr(0, eq)), value};
}

bool is_header(std::string_view trimmed) { return trimmed.starts_with('['); }

std::string strip_quotes(std::string_view v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  return std::string(v);
}

// The decimal syntax of a setting's number: sign, digits with an optional
// point anywhere, an optional exponent; or one of the words.
bool is_decimal_number(std::string_view s) {
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  for (std::string_view word : {"inf", "infinity", "nan"})
    if (iequals(s, word)) return true;
  std::size_t i = 0, digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == start) return false;
  }
  return i == s.size();
}

}  // namespace

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> out;
  for_each_line(text, [&](std::string_view line) { out.emplace_back(line); });
  return out;
}

std::optional<std::string> ini_get_value(std::string_view text, std::string_view section, std::string_view key) {
  std::string current;
  std::optional<std::string> found;
  for_each_line(text, [&](std::string_view line) {
    if (found) return;
    const std::string_view t = trim(line);
    if (is_header(t)) {
      current = ascii_lowercase(header_name(t));
    } else if (current == section) {
      if (auto s = setting_of(t); s && iequals(s->key, key)) found = std::string(s->value);
    }
  });
  return found;
}

std::string ini_set_value(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view value, std::string_view section_label, std::string_view key_label) {
  std::vector<std::string> lines = split_lines(text);
  std::string current;
  bool found = false, replaced = false;
  std::size_t insert_after = 0;
  for (std::size_t i = 0; i < lines.size() && !replaced; ++i) {
    const std::string_view t = trim(lines[i]);
    if (is_header(t)) {
      current = ascii_lowercase(header_name(t));
      if (current == section) found = true, insert_after = i;
      continue;
    }
    if (current != section || t.empty()) continue;
    if (auto s = setting_of(t); s && iequals(s->key, key)) {
      lines[i] = fmt::format("{}={}", s->key, value);
      replaced = true;
    } else {
      found = true;
      insert_after = i;
    }
  }
  if (!replaced) {
    std::string line = fmt::format("{}={}", key_label, value);
    if (found) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert_after) + 1, std::move(line));
    } else {
      lines.push_back(fmt::format("[{}]", section_label));
      lines.push_back(std::move(line));
    }
  }
  std::string out;
  for (const std::string& line : lines) out.append(line).append("\r\n");
  return out;
}

namespace {

std::string joined_with_crlf(const std::vector<std::string_view>& lines) {
  std::string out;
  for (std::string_view line : lines) out.append(line).append("\r\n");
  return out;
}

}  // namespace

std::optional<std::string> ini_remove_key(std::string_view text, std::string_view section, std::string_view key) {
  std::vector<std::string_view> kept;
  std::string current;
  bool removed = false;
  for_each_line(text, [&](std::string_view line) {
    const std::string_view t = trim(line);
    if (is_header(t)) {
      current = ascii_lowercase(header_name(t));
    } else if (current == section) {
      if (auto s = setting_of(t); s && iequals(s->key, key)) {
        removed = true;
        return;
      }
    }
    kept.push_back(line);
  });
  if (!removed) return std::nullopt;
  return joined_with_crlf(kept);
}

std::optional<std::string> ini_remove_section(std::string_view text, std::string_view section) {
  std::vector<std::string_view> kept;
  std::string current;
  bool headed = false;
  for_each_line(text, [&](std::string_view line) {
    const std::string_view t = trim(line);
    if (is_header(t)) {
      current = ascii_lowercase(header_name(t));
      if (current == section) headed = true;
    }
    if (current != section) kept.push_back(line);
  });
  if (!headed) return std::nullopt;
  return joined_with_crlf(kept);
}

namespace {

// The lines of a text under edit: the lines it had, each followed by the
// lines added after it, then the sections added at the end. Only lines are
// ever appended to a list, so a place, once known, stays valid.
class IniLines {
 public:
  struct Place {
    std::uint32_t list = 0;  // 0: the lines themselves; k: the k-th added list
    std::uint32_t index = 0;
  };

  explicit IniLines(std::string_view text) { reset(split_lines(text)); }

  std::string joined() const {
    std::string out;
    for (std::size_t i = 0; i < lists_[0].size(); ++i) {
      out.append(lists_[0][i]).append("\r\n");
      if (auto it = after_.find(static_cast<std::uint32_t>(i)); it != after_.end())
        for (const std::string& l : lists_[it->second]) out.append(l).append("\r\n");
    }
    for (std::uint32_t list : tail_)
      for (const std::string& l : lists_[list]) out.append(l).append("\r\n");
    return out;
  }

  // Applies one edit; false when the line it makes would change the layout
  // (a line break, or a line that reads as a header), which only a rebuild
  // followed by a fresh walk gets right.
  bool apply(const IniEdit& e) {
    const std::string match = key_of(e.section, e.key);
    if (auto it = first_key_.find(match); it != first_key_.end()) {
      std::string& line = at(it->second);
      const std::optional<Setting> old = setting_of(trim(line));
      if (e.unless_equal && old->value == e.value) return true;
      std::string made = fmt::format("{}={}", old->key, e.value);
      if (breaks_layout(made)) return false;
      line = std::move(made);
      ++changes_;
      return true;
    }
    std::string made = fmt::format("{}={}", e.key_label, e.value);
    if (breaks_layout(made)) return false;
    if (auto it = anchor_.find(e.section); it != anchor_.end()) {
      add(it->second, e.section, std::move(made));
      return true;
    }
    std::string header = fmt::format("[{}]", e.section_label);
    if (header.find('\n') != std::string::npos) return false;
    // The header names the section it reads as, which a label with ']' at
    // its end or spaces inside the brackets may make another one.
    const std::string named = ascii_lowercase(header_name(trim(header)));
    const auto list = static_cast<std::uint32_t>(lists_.size());
    lists_.push_back({std::move(header)});
    tail_.push_back(list);
    const Place at_header{list, 0};
    anchor_.insert_or_assign(named, at_header);
    add(at_header, named, std::move(made));
    return true;
  }

  // The text rebuilt and walked again.
  void rewalk(std::string_view text) {
    reset(split_lines(text));
    ++changes_;
  }
  // How many edits were made; any edit rebuilds the text, with CR LF.
  std::size_t changes() const { return changes_; }

 private:
  static std::string key_of(std::string_view section, std::string_view key) {
    std::string k(section);
    k.push_back('\0');
    k.append(ascii_lowercase(key));
    return k;
  }

  static bool breaks_layout(std::string_view line) {
    return line.find('\n') != std::string_view::npos || is_header(trim(line));
  }

  std::string& at(Place p) { return lists_[p.list][p.index]; }

  // The line goes after the place (the section's last line that is not
  // blank), behind what was added there before.
  void add(Place anchor, const std::string& section, std::string line) {
    std::uint32_t list = anchor.list;
    if (list == 0) {
      auto [it, fresh] = after_.try_emplace(anchor.index, static_cast<std::uint32_t>(lists_.size()));
      if (fresh) lists_.emplace_back();
      list = it->second;
    }
    ++changes_;
    const Place placed{list, static_cast<std::uint32_t>(lists_[list].size())};
    if (const std::optional<Setting> s = setting_of(trim(line))) first_key_.try_emplace(key_of(section, s->key), placed);
    lists_[list].push_back(std::move(line));
    anchor_.insert_or_assign(section, placed);
  }

  void reset(std::vector<std::string> lines) {
    lists_.clear();
    after_.clear();
    tail_.clear();
    first_key_.clear();
    anchor_.clear();
    std::string current;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string_view t = trim(lines[i]);
      const Place here{0, static_cast<std::uint32_t>(i)};
      if (is_header(t)) {
        current = ascii_lowercase(header_name(t));
        anchor_.insert_or_assign(current, here);
        continue;
      }
      if (t.empty()) continue;
      anchor_.insert_or_assign(current, here);
      if (const std::optional<Setting> s = setting_of(t)) first_key_.try_emplace(key_of(current, s->key), here);
    }
    lists_.push_back(std::move(lines));
  }

  std::vector<std::vector<std::string>> lists_;
  HashMap<std::uint32_t, std::uint32_t> after_;  // line -> the list added after it
  std::vector<std::uint32_t> tail_;              // lists of the sections added at the end
  HashMap<std::string, Place> first_key_;        // section NUL key -> its first setting line
  HashMap<std::string, Place> anchor_;           // section -> its last line that is not blank
  std::size_t changes_ = 0;
};

}  // namespace

std::string ini_set_values(std::string_view text, std::span<const IniEdit> edits) {
  if (edits.empty()) return std::string(text);
  IniLines lines(text);
  // The text as the last rebuild left it, while no edit came after it: a
  // line break inside a value stays a bare LF until the next rebuild.
  std::optional<std::string> exact;
  for (const IniEdit& e : edits) {
    const std::size_t before = lines.changes();
    if (lines.apply(e)) {
      if (lines.changes() != before) exact.reset();
      continue;
    }
    const std::string current = exact ? *exact : lines.joined();
    if (e.unless_equal && ini_get_value(current, e.section, e.key) == e.value) continue;
    exact = ini_set_value(current, e.section, e.key, e.value, e.section_label, e.key_label);
    lines.rewalk(*exact);
  }
  if (exact) return std::move(*exact);
  return lines.changes() > 0 ? lines.joined() : std::string(text);
}

std::vector<std::pair<std::string, std::string>> ini_section_pairs(std::string_view text, std::string_view section) {
  std::vector<std::pair<std::string, std::string>> out;
  std::string current;
  for_each_line(text, [&](std::string_view line) {
    const std::string_view t = trim(line);
    if (is_header(t)) {
      current = ascii_lowercase(header_name(t));
      return;
    }
    if (current != section || t.empty() || t.starts_with(';')) return;
    if (auto s = setting_of(t)) out.emplace_back(s->key, s->value);
  });
  return out;
}

std::vector<std::string> ini_section_names(std::string_view text) {
  std::vector<std::string> out;
  for_each_line(text, [&](std::string_view line) {
    const std::string_view t = trim(line);
    if (is_header(t)) out.emplace_back(header_name(t));
  });
  return out;
}

std::optional<std::pair<std::string, std::string>> split_section_key(std::string_view text) {
  const std::size_t cut = text.find_first_of("/:\\");
  if (cut == std::string_view::npos) return std::nullopt;
  return std::pair{ascii_lowercase(trim(text.substr(0, cut))), ascii_lowercase(trim(text.substr(cut + 1)))};
}

std::optional<std::string> non_blank_text(std::optional<std::string> text) {
  if (!text || trim(*text).empty()) return std::nullopt;
  return text;
}

std::optional<std::string> keep_unless_third_zero(std::optional<std::string> text,
                                                  std::span<const script::ScriptValue> args, std::size_t count) {
  if (!text) return std::nullopt;
  if (count > 2 && args.size() > 2)
    if (const auto* n = args[2].as_num(); n && n->value == 0) return std::nullopt;
  return text;
}

std::optional<std::string> text_or_third_arg(std::optional<std::string> text, std::span<const script::ScriptValue> args,
                                             std::size_t count) {
  if (text) return text;
  if (count <= 2) return std::nullopt;
  return arg_text(args, 2);
}

std::optional<double> parse_decimal_number(std::string_view text) {
  std::string_view s = trim(text);
  if (!is_decimal_number(s)) return std::nullopt;
  const bool negative = s.starts_with('-');
  if (s.starts_with('+') || negative) s.remove_prefix(1);
  double x = 0;
  if (iequals(s, "inf") || iequals(s, "infinity")) {
    x = std::numeric_limits<double>::infinity();
  } else if (iequals(s, "nan")) {
    x = std::numeric_limits<double>::quiet_NaN();
  } else if (const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), x);
             ec == std::errc::result_out_of_range) {
    // Past the scale's ends: infinity for a large exponent, 0 for a small one.
    const std::size_t e = s.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && s.substr(e + 1).starts_with('-');
    x = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return negative ? -x : x;
}

double text_to_number(std::optional<std::string_view> text) {
  if (!text) return 0;
  return parse_decimal_number(*text).value_or(0);
}

double text_to_number_or(std::optional<std::string_view> text, double fallback) {
  if (!text) return fallback;
  return text_to_number(text);
}

std::string ini_file_path(const Game& game, std::optional<std::string_view> name) {
  std::string base;
  if (name && !trim(*name).empty()) {
    base = std::string(trim(*name));
    std::ranges::replace(base, '/', '\\');
  } else if (game.calling_source.name) {
    const std::string& source = *game.calling_source.name;
    base = source.substr(0, source.rfind('.'));
  }
  if (!(base.size() > 3 && iends_with(base, ".ini"))) base += ".ini";
  const std::string refused = fmt::format("..\\{}", base);
  if (base.starts_with('\\') || base.find(':') != std::string::npos || base.find('\0') != std::string::npos)
    return refused;
  std::vector<std::string_view> parts = {"Config"};
  std::string_view rest = base;
  while (!rest.empty()) {
    const std::size_t cut = rest.find('\\');
    const std::string_view piece = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
    if (piece.empty() || piece == ".") continue;
    if (piece == "..") {
      if (parts.empty()) return refused;
      parts.pop_back();
      continue;
    }
    parts.push_back(piece);
  }
  if (parts.empty()) return refused;
  std::string joined;
  for (std::string_view p : parts) {
    if (!joined.empty()) joined.push_back('\\');
    joined.append(p);
  }
  if (!check_relative_path({}, joined)) return refused;
  return joined;
}

std::optional<std::string> read_script_text_file(const Game& game, std::span<const script::ScriptValue> args) {
  if (args.empty()) return std::nullopt;
  std::string path;
  if (const auto* s = args[0].as_str()) path = s->text;
  else if (const auto* n = args[0].as_num()) path = shortest_text(n->value);
  else return std::nullopt;
  std::optional<std::string> text = read_game_root_text(game.mod_files, trim(path));
  if (!text) return std::nullopt;
  return strip_bom(std::move(*text));
}

HashMap<std::string, std::string> ini_values_of_text(std::string_view text) {
  // A section's settings are stored once for each of its headers, in header
  // order, each time all of its blocks in text order: so a name that two
  // sections make ("[a]" "b:c" and "[a:b]" "c") holds the value of the
  // section whose last header comes last. One walk gathers the settings;
  // storing them section by section, by their last headers, gives the same.
  // The settings above the first header count only when some "[]" names
  // their section.
  struct Found {
    std::string name;
    std::string value;
    std::string section;
    std::size_t order = 0;  // its section's last header
  };
  std::vector<Found> found;
  HashMap<std::string, std::size_t> last_header;
  std::size_t headers = 0;
  std::string current;
  for_each_line(text, [&](std::string_view line) {
    const std::string_view t = trim(line);
    if (is_header(t)) {
      current = ascii_lowercase(header_name(t));
      last_header.insert_or_assign(current, headers++);
      return;
    }
    if (t.empty() || t.starts_with(';')) return;
    if (auto s = setting_of(t))
      found.push_back({fmt::format("{}:{}", current, ascii_lowercase(s->key)), strip_quotes(s->value), current});
  });
  constexpr std::size_t HEADLESS = SIZE_MAX;
  for (Found& f : found) {
    const auto it = last_header.find(f.section);
    f.order = it == last_header.end() ? HEADLESS : it->second;
  }
  std::erase_if(found, [](const Found& f) { return f.order == HEADLESS; });
  std::ranges::stable_sort(found, {}, &Found::order);
  HashMap<std::string, std::string> out;
  for (Found& f : found) out.insert_or_assign(std::move(f.name), std::move(f.value));
  return out;
}

void load_ini_values(Game& game, std::string_view path, bool force) {
  const std::string key = backslash_path(path);
  auto& cache = game.mod_files.ini_values;
  if (!force && cache.contains(key)) return;
  const std::optional<std::string> text = read_data_text(game.mod_files, path);
  cache.insert_or_assign(key, ini_values_of_text(text ? std::string_view(*text) : std::string_view{}));
}

std::vector<std::pair<std::string, std::string>> cached_ini_entries(const HashMap<std::string, std::string>& values) {
  return {values.begin(), values.end()};
}

}  // namespace ziz::game
