/*
 * Carries out the script commands that read and write INI, JSON, line and array files and that
 * list or make folders. A table at the end pairs command names with handlers; thin wrappers pass a
 * handler its arguments, some with a fixed form so that one body serves several commands. Handlers
 * share the game's mod file state, which holds the INI and JSON caches, and the run's work budget.
 * A typical edit checks its arguments, pays for the bytes it reads, builds the new text and pays
 * for that before writing. Refused arguments commonly end in the answer 0.
 */
#include "ziz/game/extender/mod_files/mod_files_commands.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <deque>
#include <filesystem>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/json_pretty.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/path.hpp"
#include "ziz/base/result.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/data/file_writes.hpp"
#include "ziz/game/data/ini_settings.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/files/array_text.hpp"
#include "ziz/game/files/ini_text.hpp"
#include "ziz/game/files/json_documents.hpp"
#include "ziz/game/files/mod_files.hpp"
#include "ziz/game/files/wildcard.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using answers::number;
using answers::text;

namespace fs = std::filesystem;
using script::ArrayElement;
using script::ArrayKind;
using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

CommandResult zero() { return number(0); }

std::optional<std::string> text(Args args, std::size_t i) { return arg_text(args, i); }
std::string text_or_empty(Args args, std::size_t i) { return arg_text(args, i).value_or(std::string()); }

// True for a number other than 0; a missing argument or one of another type is false. NaN differs
// from 0 and so counts as true.
bool flag(Args args, std::size_t i) {
  if (i >= args.size()) return false;
  const auto* n = args[i].as_num();
  return n != nullptr && n->value != 0;
}

// Shares its name with the answer builder: with arguments and an index it reads an argument, with
// one value it makes a result.
std::optional<double> number(Args args, std::size_t i) {
  if (i >= args.size()) return std::nullopt;
  if (const auto* n = args[i].as_num()) return n->value;
  return std::nullopt;
}

// A count argument: negative values and NaN are 0, fractions cut toward
// zero, values past 64 bits saturate.
std::uint64_t count_of(double x) {
  return saturate_cast<std::uint64_t>(x);
}

// Keys run 0, 1, 2 and so on as numbers, so a list of three values gets the keys 0 to 2. The array
// itself goes into the game's store, and the answer refers to it.
CommandResult new_list(Game& game, std::vector<ScriptValue> values) {
  std::vector<ArrayElement> elements;
  elements.reserve(values.size());
  double i = 0;
  for (ScriptValue& v : values) elements.emplace_back(i++, std::move(v));
  return CommandResult{ScriptValue::array(script::new_array(game.arrays, ArrayKind::List, std::move(elements)))};
}

CommandResult new_text_list(Game& game, std::vector<std::string> texts) {
  std::vector<ScriptValue> values;
  values.reserve(texts.size());
  for (std::string& t : texts) values.push_back(ScriptValue::str(std::move(t)));
  return new_list(game, std::move(values));
}

// The element values of an array argument in the store's order; an id the
// store does not hold has none.
std::vector<ScriptValue> array_values(const Game& game, const ScriptValue& v) {
  std::vector<ScriptValue> out;
  const auto* id = v.as_array();
  if (id == nullptr) return out;
  const script::ArrayEntry* entry = script::array_get(game.arrays, id->id);
  if (entry == nullptr) return out;
  out.reserve(entry->entries.size());
  for (const ArrayElement& e : entry->entries) out.push_back(e.second);
  return out;
}

std::string joined(const std::vector<std::string>& lines, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(lines[i]);
  }
  return out;
}

// A file is read and parsed whole, and the run pays for its bytes: past
// what it has left the file is not read on, and the command answers as for
// a file that cannot be read.
std::optional<std::string> paid_read(Game& game, std::optional<std::string> file) {
  if (file && !charge_work(game, file->size())) return std::nullopt;
  return file;
}

std::optional<std::string> paid_game_root_text(Game& game, std::string_view path) {
  return paid_read(game, read_game_root_text(game.mod_files, path));
}

// ---- INI settings -----------------------------------------------------------------

std::optional<std::string> ini_text_to_read(Game& game, const std::string& path) {
  // None stands for a missing file and for an unpaid one alike, which suits callers that answer as
  // if the setting were absent.
  return paid_read(game, read_data_text(game.mod_files, path));
}

// The text an edit starts from: the empty text for a missing file, nothing
// when the run cannot pay for the file's bytes. An edit then writes
// nothing: taken for a missing file, the file would be made anew.
std::optional<std::string> ini_text_to_edit(Game& game, const std::string& path) {
  std::optional<std::string> file = read_data_text(game.mod_files, path);
  if (!file) return std::string();
  return paid_read(game, std::move(file));
}

// The edited file is written whole, when the run can pay for its bytes.
bool write_paid_ini_text(Game& game, const std::string& path, std::string_view text) {
  // The charge comes first and stays spent when the write then fails; the && keeps an unpaid text
  // from reaching the file.
  return charge_work(game, text.size()) && write_data_text(game.mod_files, path, text);
}

// A "section:key" argument: matched in lower case, written as the script
// spelled it.
struct IniSetting {
  std::string section, key;                  // trimmed, lower case
  std::string section_label, key_label;      // trimmed, case kept
};

std::optional<IniSetting> setting_arg(Args args) {
  const std::optional<std::string> t = text(args, 0);
  if (!t) return std::nullopt;
  auto split = split_section_key(*t);
  if (!split) return std::nullopt;
  // The text is cut a second time because the split parts are in lower case. For " Main : fSpeed "
  // the labels are Main and fSpeed, while section and key are main and fspeed. Separators after
  // the first stay in the key label.
  const std::size_t cut = t->find_first_of("/:\\");
  return IniSetting{std::move(split->first), std::move(split->second), std::string(trim_white_space(std::string_view(*t).substr(0, cut))),
                    std::string(trim_white_space(std::string_view(*t).substr(cut + 1)))};
}

std::string ini_path_arg(const Game& game, Args args, std::size_t i) {
  const std::optional<std::string> t = text(args, i);
  return ini_file_path(game, t ? std::optional<std::string_view>(*t) : std::nullopt);
}

std::string set_setting(std::string_view text, const IniSetting& s, std::string_view value) {
  return ini_set_value(text, s.section, s.key, value, s.section_label, s.key_label);
}

// value is none for a missing file, an unpaid file and a missing key, so the text form answers an
// empty text in those cases. A setting argument that does not split answers the number 0 in either
// form.
CommandResult get_ini(Game& game, bool as_text, Args args) {
  const std::optional<IniSetting> s = setting_arg(args);
  if (!s) return zero();
  std::optional<std::string> value;
  if (const std::optional<std::string> file = ini_text_to_read(game, ini_path_arg(game, args, 1)))
    value = ini_get_value(*file, s->section, s->key);
  if (as_text) return text(value.value_or(std::string()));
  return number(text_to_number(value));
}

CommandResult set_ini(Game& game, bool as_text, Args args) {
  const std::optional<IniSetting> s = setting_arg(args);
  if (!s) return zero();
  // The number form takes its value as 0 when the argument is missing or not a number. The path
  // comes after the value here, but right after the setting in the getters.
  const std::string value = as_text ? text_or_empty(args, 1) : number_setting_text(number(args, 1).value_or(0));
  const std::string path = ini_path_arg(game, args, 2);
  if (const std::optional<std::string> current = ini_text_to_edit(game, path))
    (void)write_paid_ini_text(game, path, set_setting(*current, *s, value));
  return zero();
}

CommandResult remove_ini_key(Game& game, Args args) {
  const std::optional<IniSetting> s = setting_arg(args);
  if (!s) return zero();
  const std::string path = ini_path_arg(game, args, 1);
  // The file is read as for a getter, not as for an edit: a missing file must not be made just to
  // remove something from it.
  const std::optional<std::string> current = ini_text_to_read(game, path);
  if (!current) return zero();
  if (std::optional<std::string> edited = ini_remove_key(*current, s->section, s->key))
    (void)write_paid_ini_text(game, path, *edited);
  return zero();
}

CommandResult remove_ini_section(Game& game, Args args) {
  // The name is trimmed here, unlike in get_ini_section, so a padded name can still meet its
  // header.
  const std::string section = ascii_lowercase(trim_white_space(text_or_empty(args, 0)));
  const std::string path = ini_path_arg(game, args, 1);
  const std::optional<std::string> current = ini_text_to_read(game, path);
  if (!current) return zero();
  if (std::optional<std::string> edited = ini_remove_section(*current, section))
    (void)write_paid_ini_text(game, path, *edited);
  return zero();
}

CommandResult get_ini_section(Game& game, Args args) {
  // Not trimmed: a padded name never meets a header, whose name is trimmed.
  const std::string section = ascii_lowercase(text_or_empty(args, 0));
  const bool numbers = flag(args, 2);
  // The pairs stay empty for a file that is missing or unpaid, and the script then gets an empty
  // map, not 0.
  std::vector<std::pair<std::string, std::string>> pairs;
  if (const std::optional<std::string> file = ini_text_to_read(game, ini_path_arg(game, args, 1)))
    pairs = ini_section_pairs(*file, section);
  std::vector<ArrayElement> elements;
  elements.reserve(pairs.size());
  for (auto& [key, value] : pairs)
    elements.emplace_back(std::move(key), numbers ? ScriptValue::num(text_to_number(value)) : ScriptValue::str(std::move(value)));
  return CommandResult{ScriptValue::array(script::new_array(game.arrays, ArrayKind::StringMap, std::move(elements)))};
}

CommandResult set_ini_section(Game& game, Args args) {
  const std::optional<std::string> section = non_blank_text(text(args, 0));
  if (!section || args.size() < 2 || args[1].as_array() == nullptr) return zero();
  // The array is paid for before its elements are copied, so a large one cannot cost work the run
  // does not have.
  if (!charge_work(game, array_work(game, args[1]))) return zero();
  std::vector<std::pair<std::string, std::string>> settings;
  if (const script::ArrayEntry* entry = script::array_get(game.arrays, args[1].as_array()->id))
    for (const ArrayElement& e : entry->entries) {
      std::string key = e.first.as_str() ? std::string(*e.first.as_str()) : number_setting_text(*e.first.as_num());
      settings.emplace_back(std::move(key), value_text(e.second));
    }
  const std::string path = ini_path_arg(game, args, 2);
  const std::optional<std::string> current = ini_text_to_edit(game, path);
  if (!current) return zero();
  // One copy of the section's name serves every setting.
  const std::string_view label = trim_white_space(*section);
  const std::string lower = ascii_lowercase(label);
  // The edits hold views, so the strings behind them must stay put: section, settings and
  // lower_keys are filled before the first edit is made, and they outlive the call that uses the
  // edits.
  std::vector<std::string> lower_keys;
  lower_keys.reserve(settings.size());
  for (const auto& [key, value] : settings) lower_keys.push_back(ascii_lowercase(key));
  std::vector<IniEdit> edits;
  edits.reserve(settings.size());
  for (std::size_t i = 0; i < settings.size(); ++i)
    edits.push_back({lower, lower_keys[i], settings[i].second, label, settings[i].first, false});
  // The settings go in with one call, and when that gives no text under the write limit the file
  // is left as it was.
  if (const std::optional<std::string> text = ini_set_values(*current, edits, MOD_FILE_WRITE_LIMIT))
    (void)write_paid_ini_text(game, path, *text);
  return zero();
}

CommandResult get_ini_section_names(Game& game, Args args) {
  const std::optional<std::string> file = ini_text_to_read(game, ini_path_arg(game, args, 0));
  return new_text_list(game, file ? ini_section_names(*file) : std::vector<std::string>{});
}

// "file/section/key", the key holding any further separators.
struct ModIniPath {
  std::string file, section, key;
};

std::optional<ModIniPath> mod_ini_path(Args args) {
  // For "My.ini/Main/Sub/Key" the separators found are at 6 and 11, which gives the file My.ini,
  // the section Main and the key Sub/Key. With fewer than two separators there is no path, and the
  // command answers 0.
  const std::string t = text_or_empty(args, 0);
  const std::size_t a = t.find_first_of("/\\");
  if (a == std::string::npos) return std::nullopt;
  const std::size_t b = t.find_first_of("/\\", a + 1);
  if (b == std::string::npos) return std::nullopt;
  return ModIniPath{t.substr(0, a), t.substr(a + 1, b - a - 1), t.substr(b + 1)};
}

CommandResult get_mod_ini_setting(Game& game, Args args) {
  const std::optional<ModIniPath> p = mod_ini_path(args);
  if (!p) return zero();
  const std::optional<std::string> file = ini_text_to_read(game, ini_file_path(game, p->file));
  if (!file) return zero();
  const std::optional<std::string> value = ini_get_value(*file, ascii_lowercase(p->section), p->key);
  if (!value) return zero();
  // The type of the answer follows the stored text: what parses as a decimal number comes back as
  // a number, anything else as text. A missing setting is the number 0, which a script cannot tell
  // from a stored 0.
  if (const std::optional<double> x = parse_decimal_number(*value)) return number(*x);
  return text(*value);
}

CommandResult set_mod_ini_setting(Game& game, Args args) {
  const std::optional<ModIniPath> p = mod_ini_path(args);
  if (!p) return zero();
  // A number is written with four decimals, so 0.5 is stored as 0.5000. An argument that is
  // neither number nor text leaves value empty, and the setting is still written.
  std::string value;
  if (const std::optional<double> x = number(args, 1)) value = fmt::format("{:.4f}", *x);
  else if (args.size() > 1 && args[1].as_str()) value = args[1].as_str()->text;
  const std::string path = ini_file_path(game, p->file);
  if (const std::optional<std::string> current = ini_text_to_edit(game, path))
    (void)write_paid_ini_text(
        game, path, ini_set_value(*current, ascii_lowercase(p->section), ascii_lowercase(p->key), value, p->section, p->key));
  return zero();
}

// A value read from an INI file: a number (NaN when missing, for the "alt"
// form), or a text.
enum class IniRead { Number, NumberOrNan, Text };

CommandResult read_ini_from_file(Game& game, IniRead what, Args args) {
  // NaN lets a script tell a missing file or key from a stored 0; the plain number form gives 0
  // for both.
  const double missing = what == IniRead::NumberOrNan ? std::numeric_limits<double>::quiet_NaN() : 0.0;
  const std::optional<std::string> file = paid_read(game, read_script_text_file(game, args));
  if (!file) return what == IniRead::Text ? text("") : number(missing);
  const std::string section = ascii_lowercase(trim_white_space(text_or_empty(args, 1)));
  const std::string key(trim_white_space(text_or_empty(args, 2)));
  const std::optional<std::string> value = ini_get_value(*file, section, key);
  if (what == IniRead::Text) return text(value.value_or(std::string()));
  if (!value) return number(missing);
  return number(text_to_number(value));
}

CommandResult read_ini_names_from_file(Game& game, bool sections, Args args) {
  const std::optional<std::string> file = paid_read(game, read_script_text_file(game, args));
  if (!file) return zero();
  std::vector<std::string> names;
  if (sections) {
    names = ini_section_names(*file);
  } else {
    for (auto& [key, value] : ini_section_pairs(*file, ascii_lowercase(trim_white_space(text_or_empty(args, 1)))))
      names.push_back(std::move(key));
  }
  // The sort is by bytes, with capitals before small letters. From ALPHA, Alpha, Beta, alpha the
  // list keeps ALPHA, Beta and alpha: Alpha falls to its neighbour, while alpha stands next to
  // Beta and stays.
  std::ranges::sort(names);
  // Only neighbours after the sort collapse, each against the one kept.
  std::vector<std::string> kept;
  for (std::string& n : names)
    if (kept.empty() || !iequals(kept.back(), n)) kept.push_back(std::move(n));
  return new_text_list(game, std::move(kept));
}

// ---- the INI cache ----------------------------------------------------------------

// Nothing when the run cannot pay for loading the file.
IniValues* cached_settings(Game& game, const std::string& path) {
  // The load comes before the lookup, and the lookup uses the path with backslashes, the key form
  // that the reload, save and clear commands use too. The pointer refers to the cached settings
  // themselves, so a set through it changes the cache.
  load_ini_values(game, path, false);
  const auto it = game.mod_files.ini_values.find(backslash_path(path));
  return it != game.mod_files.ini_values.end() ? &it->second : nullptr;
}

// The default forms leave the cached value alone, the create forms store their fallback in the
// cache but not in the file, and the set forms change both.
enum class CachedIni { NumberOrDefault, TextOrDefault, NumberOrCreate, TextOrCreate, SetText, SetInteger };

CommandResult cached_ini(Game& game, CachedIni what, Args args) {
  const std::optional<IniSetting> s = setting_arg(args);
  if (!s) return zero();
  const bool setter = what == CachedIni::SetText || what == CachedIni::SetInteger;
  // The setters carry their value as the second argument, which moves the path to the third.
  const std::string path = ini_path_arg(game, args, setter ? 2 : 1);
  IniValues* const cached = cached_settings(game, path);
  if (cached == nullptr) return zero();
  IniValues& settings = *cached;
  std::optional<std::string> value;
  if (const std::string* found = settings.find(s->section, s->key)) value = *found;
  switch (what) {
    case CachedIni::NumberOrDefault: return number(text_to_number_or(value, number(args, 2).value_or(0)));
    case CachedIni::TextOrDefault: return text(text_or_third_arg(value, args, args.size()).value_or(std::string()));
    case CachedIni::NumberOrCreate:
    case CachedIni::TextOrCreate:
      // The fallback is cached as text and then answered like a found value, so later cached reads
      // see it. The file does not get it until the cache is saved.
      if (!value) {
        value = text_or_empty(args, 2);
        settings.set(s->section, s->key, *value);
      }
      if (what == CachedIni::TextOrCreate) return text(*value);
      return number(text_to_number(value));
    case CachedIni::SetText:
    case CachedIni::SetInteger: break;
  }
  // Truncation goes toward zero: 7.9 is cut to 7 and -7.9 to -7.
  const std::string written = what == CachedIni::SetText
                                  ? text_or_empty(args, 1)
                                  : number_setting_text(std::trunc(number(args, 1).value_or(0)));
  // The cache and the file change together, or neither when the run cannot
  // pay for the file's bytes; a write that fails still answers 1.
  const std::optional<std::string> current = ini_text_to_edit(game, path);
  if (!current) return zero();
  const std::string text = set_setting(*current, *s, written);
  if (!charge_work(game, text.size())) return zero();
  settings.set(s->section, s->key, written);
  (void)write_data_text(game.mod_files, path, text);
  return number(1);
}

CommandResult has_cached_ini(Game& game, Args args) {
  const std::optional<IniSetting> s = setting_arg(args);
  if (!s) return zero();
  const IniValues* settings = cached_settings(game, ini_path_arg(game, args, 1));
  return number(settings != nullptr && settings->find(s->section, s->key) != nullptr ? 1 : 0);
}

CommandResult reload_ini_cache(Game& game, Args args) {
  const std::string path = ini_path_arg(game, args, 0);
  // A file the run cannot pay for is as one that is not found: the cache
  // stays as it was.
  const std::optional<std::string> text = ini_text_to_read(game, path);
  if (!text) return zero();
  // The new settings are built in full before the old ones are replaced, so a file over the entry
  // limit leaves the cache as it was. On success, cached changes that were not saved are gone.
  std::optional<IniValues> values = ini_values_within(*text, INI_CACHE_ENTRY_LIMIT);
  if (!values) return zero();
  game.mod_files.ini_values.insert_or_assign(backslash_path(path), std::move(*values));
  return number(1);
}

CommandResult save_cached_ini(Game& game, Args args) {
  const std::string path = ini_path_arg(game, args, 0);
  // Saving does not load: a file with no cached settings has nothing to write back and answers 0.
  const auto it = game.mod_files.ini_values.find(backslash_path(path));
  if (it == game.mod_files.ini_values.end()) return zero();
  // The settings are written back in order: the sort is n log n of them.
  const std::uint64_t settings = it->second.size();
  // A thousand settings cost 1000 * 10 = 10000, as bit_width(1000) is 10; an empty cache costs 0.
  if (!charge_work(game, settings * std::bit_width(settings))) return zero();
  const std::vector<IniValues::Entry> entries = it->second.sorted();
  // A missing file is not a refusal here: the edits then start from the empty text, and the write
  // can make the file. held must live on, as current is a view of it.
  const std::optional<std::string> held = read_data_text(game.mod_files, path);
  if (held && !charge_work(game, held->size())) return zero();
  const std::string_view current = held ? std::string_view(*held) : std::string_view{};
  std::vector<IniEdit> edits;
  edits.reserve(entries.size());
  // A setting is written back under the section its text names up to its
  // first ':', which is another when the cached section's name holds one.
  std::deque<std::string> joined_keys;
  for (const IniValues::Entry& e : entries) {
    // The cached names stand for themselves in a new line too.
    std::string_view section = e.section;
    std::string_view key = e.key;
    // For the section a:b and the key c the cut is at 1, giving the section a and the key b:c. The
    // key must be built before the section is shortened. The deque keeps earlier strings in place
    // as it grows, which the views in the edits rely on.
    if (const std::size_t cut = section.find(':'); cut != std::string_view::npos) {
      key = joined_keys.emplace_back(fmt::format("{}:{}", section.substr(cut + 1), key));
      section = section.substr(0, cut);
    }
    edits.push_back({section, key, e.value, section, key, true});
  }
  const std::optional<std::string> text = ini_set_values(current, edits, MOD_FILE_WRITE_LIMIT);
  if (!text) return zero();
  // A file that holds every setting as the cache has it is left as it is.
  if (held && *text == *held) return number(1);
  return number(write_paid_ini_text(game, path, *text) ? 1 : 0);
}

template <class Map>
bool has_key_ending(const Map& map, std::string_view suffix) {
  return std::ranges::any_of(map, [&](const auto& e) { return std::string_view(e.first).ends_with(suffix); });
}

template <class Map>
void erase_keys_ending(Map& map, std::string_view suffix) {
  // The keys are gathered first, since erasing from the map while walking it would spoil the
  // iterator.
  std::vector<std::string> keys;
  for (const auto& e : map)
    if (std::string_view(e.first).ends_with(suffix)) keys.push_back(e.first);
  for (const std::string& k : keys) map.erase(k);
}

CommandResult clear_file_cache(Game& game, Args args) {
  const std::string suffix = backslash_path(text_or_empty(args, 0));
  // Any key ends with the empty text, so an empty suffix would drop both caches whole. The match
  // is by ending, not by file name: b.ini also clears ab.ini.
  if (suffix.empty()) return zero();
  ModFileState& m = game.mod_files;
  const bool held = has_key_ending(m.ini_values, suffix) || has_key_ending(m.json_documents, suffix);
  erase_keys_ending(m.ini_values, suffix);
  erase_keys_ending(m.json_documents, suffix);
  return number(held ? 1 : 0);
}

// ---- JSON files -------------------------------------------------------------------

CommandResult read_from_json(Game& game, Args args) {
  const std::string path = text_or_empty(args, 0);
  const std::string pointer = text_or_empty(args, 1);
  const bool cache = flag(args, 3);
  std::expected<JsonValue, JsonLoadFailure> document = load_mod_json_document(game, path, cache);
  // A document that does not load makes the command fail, unlike a pointer that finds nothing,
  // which answers 0.
  if (!document) return CommandResult{CommandResult::Failed{fmt::format("ReadFromJSON: no JSON file {}", path)}};
  const JsonValue* root = &*document;
  // Caching moves the document into the map, so root must be pointed at the one held there; the
  // local one no longer has the contents.
  if (cache) root = &game.mod_files.json_documents.insert_or_assign(backslash_path(path), std::move(*document)).first->second;
  const JsonValue* found = json_pointer_find(*root, pointer);
  if (found == nullptr) return zero();
  return CommandResult{json_to_script_value(game, *found)};
}

CommandResult write_to_json(Game& game, Args args) {
  if (args.empty()) return zero();
  const std::optional<std::string> path = non_blank_text(text(args, 1));
  if (!path || !check_relative_path({}, *path)) return zero();
  const std::string pointer = text_or_empty(args, 2);
  const bool cache = flag(args, 4);
  const std::optional<double> save_arg = number(args, 5);
  // Saving is the default: a missing argument or one that is not a number saves, and just the
  // number 0 turns it off.
  const bool save = !(save_arg && *save_arg == 0);
  const bool compact = flag(args, 6);
  // The run pays for the values it converts, the document it loads and the
  // text it writes; one it cannot pay for changes neither cache nor file.
  JsonValue value = script_value_to_json(game, args[0]);
  if (!charge_work(game, json_values(value))) return zero();
  std::expected<JsonValue, JsonLoadFailure> loaded = load_mod_json_document(game, *path, cache);
  // A file that the run could not pay for must not be taken for a missing one: the document would
  // start anew, and the write would replace the file with the new value alone.
  if (!loaded && loaded.error() == JsonLoadFailure::unpaid) return zero();
  JsonValue document = loaded ? std::move(*loaded) : JsonValue();
  if (!json_pointer_set(document, pointer, std::move(value))) return zero();
  const std::string key = backslash_path(*path);
  std::string out;
  Result<void> written{};
  if (save) {
    // The text is made before the document moves into the cache, and it is paid for before cache
    // or file changes.
    written = compact ? write_json(document, out) : write_json_pretty(document, out);
    if (written && !charge_work(game, out.size())) return zero();
  }
  // With caching on, the cache keeps the changed document even if turning it to text or writing it
  // fails.
  if (cache) game.mod_files.json_documents.insert_or_assign(key, std::move(document));
  if (!save) return number(1);
  if (!written) return zero();
  if (!write_game_root_text(game.mod_files, *path, out, FileEncoding::utf8)) return zero();
  // Without caching, a copy cached earlier would now be older than the file, so it is dropped and
  // cannot answer a later read.
  if (!cache) game.mod_files.json_documents.erase(key);
  return number(1);
}

// ---- line and array files ---------------------------------------------------------

CommandResult pread_file(Game& game, Args args) {
  const std::optional<std::string> file = paid_game_root_text(game, text_or_empty(args, 0));
  std::vector<std::string> lines = file ? split_lines(*file) : std::vector<std::string>{};
  // The range is half open and counts from 0: with five lines, 1 and 3 give the second and third
  // line, an end of 99 is held to 5, and a first of 9 gives an empty list.
  const std::uint64_t first = count_of(number(args, 1).value_or(0));
  std::uint64_t end = lines.size();
  if (args.size() >= 3)
    if (const std::optional<double> e = number(args, 2)) end = std::min<std::uint64_t>(count_of(*e), lines.size());
  std::vector<std::string> out;
  for (std::uint64_t i = first; i < end; ++i) out.push_back(std::move(lines[static_cast<std::size_t>(i)]));
  return new_text_list(game, std::move(out));
}

CommandResult pwrite_file(Game& game, bool data_file, Args args) {
  const std::optional<std::string> path = non_blank_text(text(args, 0));
  if (args.size() < 2 || args[1].as_array() == nullptr || !path) return zero();
  if (!charge_work(game, array_work(game, args[1]))) return zero();
  // The text is gathered under the write limit, and an append that is refused ends the command
  // before the file is touched.
  LimitedText lines(MOD_FILE_WRITE_LIMIT);
  const std::vector<ScriptValue> values = array_values(game, args[1]);
  for (std::size_t i = 0; i < values.size(); ++i)
    if ((i > 0 && !lines.append("\n")) || !lines.append(value_text(values[i]))) return zero();
  const std::string out = *std::move(lines).take();
  ModFileState& m = game.mod_files;
  bool written = false;
  if (flag(args, 2))
    written = (data_file ? append_data_text(m, *path, out, "\n") : append_game_root_text(m, *path, out, "\n")).has_value();
  else
    written = data_file ? write_data_text(m, *path, out) : write_game_root_text(m, *path, out);
  return number(written ? 1 : 0);
}

CommandResult read_array_from_file(Game& game, Args args) {
  const std::optional<std::string> file = paid_game_root_text(game, text_or_empty(args, 0));
  if (!file) return zero();
  std::optional<std::vector<ValueRow>> read = array_file_rows(*file, lowercase_names(game.data.plugin_names));
  // Past what an array may hold the command fails as the array functions do.
  if (!read)
    return CommandResult{CommandResult::Failed{
        fmt::format("ReadArrayFromFile: an array of {} elements is more than the {} an array may hold",
                    script::ARRAY_ELEMENT_CAP + 1, script::ARRAY_ELEMENT_CAP)}};
  std::vector<ValueRow> rows = *std::move(read);
  // One row comes back as a plain list of its values, not as a list holding one list, whatever the
  // second argument says.
  if (rows.size() == 1) return new_list(game, std::move(rows.front()));
  // A true second argument groups by rows. Otherwise the rows 1 2 and 3 4 become the columns 1 3
  // and 2 4, and the outer list holds references to those inner lists.
  std::vector<ValueRow> groups = flag(args, 1) ? std::move(rows) : rows_to_columns(std::move(rows));
  std::vector<ScriptValue> ids;
  ids.reserve(groups.size());
  for (ValueRow& g : groups) {
    const CommandResult inner = new_list(game, std::move(g));
    ids.push_back(std::get<ScriptValue>(inner.v));
  }
  return new_list(game, std::move(ids));
}

CommandResult write_array_to_file(Game& game, Args args) {
  if (args.size() < 3 || args[2].as_array() == nullptr) return zero();
  const std::string path = text_or_empty(args, 0);
  if (!charge_work(game, array_work(game, args[2]))) return zero();
  const std::vector<ScriptValue> values = array_values(game, args[2]);
  const std::optional<std::string> text = array_file_text(values, game.arrays, flag(args, 3), MOD_FILE_WRITE_LIMIT);
  // The rows of the array's inner arrays, as written out.
  if (!text || !charge_work(game, text->size())) return zero();
  if (flag(args, 1)) return number(append_game_root_text(game.mod_files, path, *text, "\n") ? 1 : 0);
  return number(write_game_root_text(game.mod_files, path, *text) ? 1 : 0);
}

CommandResult dump_form_list(Game& game, Args args) {
  const auto* ref = args.empty() ? nullptr : args[0].as_ref();
  if (ref == nullptr || ref->id == 0) return zero();
  if (!charge_work(game, form_list_work(game, ref->id))) return zero();
  const std::vector<FormId> members = form_list_members(game, ref->id);
  std::vector<std::string> lines;
  lines.reserve(members.size() + 1);
  // Ids are padded to eight hex digits, so 0x7D00 prints as 00007D00; the count in the head line
  // is the number of lines that follow it.
  lines.push_back(fmt::format("Form list {} ({:08X}): {} forms", form_label(game.data, ref->id), ref->id, members.size()));
  for (std::size_t i = 0; i < members.size(); ++i)
    lines.push_back(fmt::format("  {}: {:08X} {}", i, members[i], form_label(game.data, members[i])));
  const std::optional<std::string> path = non_blank_text(text(args, 1));
  if (!path) {
    for (std::string& l : lines) game.console_output.push_back(std::move(l));
    return zero();
  }
  // A third argument of 0 replaces what the file holds.
  const bool append = keep_unless_third_zero(std::string(), args, args.size()).has_value();
  if (append) ziz::ignore(append_game_root_text(game.mod_files, *path, joined(lines, "\n"), "\n"),
                          "the command answers nothing, written or not");
  else (void)write_game_root_text(game.mod_files, *path, joined(lines, "\n"));
  return zero();
}

// ---- files and folders ------------------------------------------------------------

std::string folder_path_arg(Args args) {
  std::string p = text_or_empty(args, 0);
  std::ranges::replace(p, '/', '\\');
  return p;
}

// Some roots are left to the host's listing.
bool host_serves_roots(const FileSettings& s) { return search_roots(s).size() < s.roots.size(); }

CommandResult file_exists(Game& game, Args args) {
  const std::string path = folder_path_arg(args);
  // A refused path exists nowhere: not in the store under its key, not for the host.
  if (!check_relative_path({}, path)) return zero();
  const FileSettings s = file_settings();
  if (flag(args, 1)) {
    // An empty listing does not settle that the folder is absent, so the search then goes on in
    // the local roots.
    if (host_serves_roots(s) && !host_folder_listing(s, path).empty()) return number(1);
    for (const fs::path& root : search_roots(s))
      if (find_folder_ignoring_case(root, path)) return number(1);
    return zero();
  }
  if (s.exists_hook && (*s.exists_hook)(path)) return number(1);
  // A text that the mod file state holds as written counts as a file, even when no root has it.
  if (game.mod_files.written_texts.contains(backslash_path(path))) return number(1);
  for (const fs::path& root : roots_for_path(s, path))
    if (find_file_ignoring_case(root, path)) return number(1);
  return zero();
}

CommandResult create_folder(Args args) {
  const std::string path = folder_path_arg(args);
  if (trim_white_space(path).empty() || !check_relative_path({}, path)) return zero();
  const FileSettings s = file_settings();
  if (!s.write_folder) return number(1);  // nothing is made without a place to make it
  // The path is checked twice: first alone, so that a bad path answers 0 even without a write
  // folder, then against the game root folder to get the place to make.
  const std::optional<fs::path> location = check_relative_path(*s.write_folder / path_of(GAME_ROOT_FOLDER), path);
  // Length and permission are settled before anything is made, so a refusal leaves no part of the
  // path behind.
  if (!location || location->native().size() > longest_opened_path() || !may_write_path(*location)) return zero();
  std::error_code ec;
  // An existing folder is no error for create_directories, so asking twice answers 1 both times; a
  // file in the way is caught by the check below.
  fs::create_directories(*location, ec);
  if (ec || !fs::is_directory(*location, ec)) return zero();
  return number(1);
}

CommandResult folder_listing(Game& game, bool folders, Args args) {
  const std::string folder = folder_path_arg(args);
  const std::string filter = ascii_lowercase(text(args, 1).value_or("*"));
  const FileSettings s = file_settings();
  std::vector<std::string> names;
  HashSet<std::string> seen;  // lower-cased: the first spelling met wins
  // matched is the form of the name compared with the filter, name the spelling listed. The set
  // holds lower-case names, so Maps and maps from two places appear once, as first met: host
  // entries come before those of the local roots.
  auto offer = [&](std::string name, std::string_view matched) {
    if (!wildcard_match(filter, matched)) return;
    if (seen.insert(ascii_lowercase(name)).second) names.push_back(std::move(name));
  };
  if (host_serves_roots(s)) {
    for (const std::string& entry : host_folder_listing(s, folder)) {
      const std::size_t cut = entry.find('\\');
      // An entry with a backslash lies inside a subfolder: maps\a.txt offers the folder maps, and
      // is skipped when files are asked for. Further entries from maps are dropped by the set.
      if (folders != (cut != std::string::npos)) continue;
      std::string name = entry.substr(0, cut);
      // matched needs its own copy, since name is moved away in the same call that reads matched.
      const std::string matched = name;
      offer(std::move(name), matched);
    }
  }
  for (const fs::path& root : search_roots(s)) {
    const std::optional<fs::path> found = find_folder_ignoring_case(root, folder);
    if (!found) continue;
    std::error_code ec;
    fs::directory_iterator it(*found, ec), end;
    // Errors end the walk without failing the command: a folder that cannot be opened adds
    // nothing, and one that cannot be read on keeps the names met so far.
    for (; !ec && it != end; it.increment(ec)) {
      // An entry whose kind cannot be read (a link to nothing) is listed
      // with the files, as the folder walk lists it.
      std::error_code kind_ec;
      const bool is_folder = it->is_directory(kind_ec) && !kind_ec;
      if (is_folder != folders) continue;
      std::string name = path_text(it->path().filename());
      const std::string matched = ascii_lowercase(name);
      offer(std::move(name), matched);
    }
  }
  // Directory entries come in no set order, so the sort gives the script a steady one, by bytes.
  std::ranges::sort(names);
  return new_text_list(game, std::move(names));
}

// The module's handlers: each command's own function with its arguments,
// or one shared body told which form of it ran.
template <auto F>
CommandResult with_args(Game& game, const DispatchCall& call) {
  return F(game, call.args);
}
template <auto F, auto What>
CommandResult with_form(Game& game, const DispatchCall& call) {
  return F(game, What, call.args);
}
// create_folder takes no game, so it does not fit with_args and has its own wrapper.
CommandResult create_folder_command(Game&, const DispatchCall& call) { return create_folder(call.args); }

// The names are in lower case and stand in rising order of length, from 9 to 28 characters. Four
// handlers serve two names each: dump_form_list, create_folder_command, save_cached_ini and
// has_cached_ini.
constexpr ModuleCommand COMMANDS[] = {
    {"preadfile", with_args<pread_file>},
    {"flistdump", with_args<dump_form_list>},
    {"pwritefile", with_form<pwrite_file, false>},
    {"fileexists", with_args<file_exists>},
    {"getinifloat", with_form<get_ini, false>},
    {"setinifloat", with_form<set_ini, false>},
    {"writetojson", with_args<write_to_json>},
    {"getinistring", with_form<get_ini, true>},
    {"setinistring", with_form<set_ini, true>},
    {"removeinikey", with_args<remove_ini_key>},
    {"readfromjson", with_args<read_from_json>},
    {"dumpformlist", with_args<dump_form_list>},
    {"createfolder", create_folder_command},
    {"getinisection", with_args<get_ini_section>},
    {"setinisection", with_args<set_ini_section>},
    {"savecachedini", with_args<save_cached_ini>},
    {"pwritefilealt", with_form<pwrite_file, true>},
    {"hasinisettingc", with_args<has_cached_ini>},
    {"reloadinicache", with_args<reload_ini_cache>},
    {"createdirectory", create_folder_command},
    {"removeinisection", with_args<remove_ini_section>},
    {"getmodinisetting", with_args<get_mod_ini_setting>},
    {"setmodinisetting", with_args<set_mod_ini_setting>},
    {"writearraytofile", with_args<write_array_to_file>},
    {"getfilesinfolder", with_form<folder_listing, false>},
    {"savecachedinifile", with_args<save_cached_ini>},
    {"readarrayfromfile", with_args<read_array_from_file>},
    {"getinisectionnames", with_args<get_ini_section_names>},
    {"setinivalue_cached", with_form<cached_ini, CachedIni::SetText>},
    {"getfoldersinfolder", with_form<folder_listing, true>},
    {"readinifloatfromfile", with_form<read_ini_from_file, IniRead::Number>},
    {"setiniinteger_cached", with_form<cached_ini, CachedIni::SetInteger>},
    {"hasinisetting_cached", with_args<has_cached_ini>},
    {"readinistringfromfile", with_form<read_ini_from_file, IniRead::Text>},
    {"clearfilecacheshowoff", with_args<clear_file_cache>},
    {"readinifloatfromfilealt", with_form<read_ini_from_file, IniRead::NumberOrNan>},
    {"readinisectionsfromfile", with_form<read_ini_names_from_file, true>},
    {"readinisectionkeysfromfile", with_form<read_ini_names_from_file, false>},
    {"getinifloatorcreate_cached", with_form<cached_ini, CachedIni::NumberOrCreate>},
    {"getinifloatordefault_cached", with_form<cached_ini, CachedIni::NumberOrDefault>},
    {"getinistringorcreate_cached", with_form<cached_ini, CachedIni::TextOrCreate>},
    {"getinistringordefault_cached", with_form<cached_ini, CachedIni::TextOrDefault>},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);
// The 42 must change together with the table, so an entry added or lost by mistake stops the
// build.
static_assert(PACKED.names().well_formed() && PACKED.names().size() == 42);

}  // namespace

// constinit has the names ready before any run-time initialisation, so other static objects may
// use them in theirs. PACKED has static storage and lives as long as the program.
constinit const CommandNames MOD_FILE_COMMAND_NAMES = PACKED.names();

std::span<const ModuleCommand> mod_files_command_list() { return COMMANDS; }

CommandResult mod_files_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
