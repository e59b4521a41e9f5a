/*
 * Gives the process its creation instant, decodes records into values, and turns karma title text
 * and tag rules into lookup tables. The creation instant is the one piece of shared state, and a
 * once-flag and an atomic guard it. The rest works from its arguments and returns its result by
 * value, so keeping a table is up to the caller. Titles go from parse_karma_titles into three maps
 * that karma_title searches. Rules are filed by list position, after the plugin names have been
 * given theirs.
 */
#include "ziz/game/state/lazy_tables.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

#include "ziz/base/unicode.hpp"
#include "ziz/esm/decode.hpp"
#include "ziz/game/state/utilities.hpp"

namespace ziz::game {

namespace {

// The once-flag orders callers of creation_instant. The atomic serves creation_instant_if_taken,
// which must not take the instant itself and so cannot go through the once-flag.
std::once_flag creation_once;
std::atomic<bool> creation_taken{false};
std::chrono::steady_clock::time_point creation_at;

// The array of five takes exactly four letters and the closing null, so a literal of another
// length does not compile.
constexpr esm::Signature sig(const char (&s)[5]) {
  return {static_cast<std::uint8_t>(s[0]), static_cast<std::uint8_t>(s[1]),
          static_cast<std::uint8_t>(s[2]), static_cast<std::uint8_t>(s[3])};
}

// Sorted, so that membership is a binary search.
constexpr std::array<esm::Signature, 25> ACTOR_SUBRECORDS{
    sig("ACBS"), sig("BNAM"), sig("CSCR"), sig("DATA"), sig("ENAM"), sig("FGGA"), sig("FGGS"),
    sig("FGTS"), sig("HCLR"), sig("HNAM"), sig("INAM"), sig("KFFZ"), sig("LNAM"), sig("MODL"),
    sig("NAM4"), sig("NAM6"), sig("NAM7"), sig("NIFZ"), sig("PNAM"), sig("RNAM"), sig("SPLO"),
    sig("TNAM"), sig("TPLT"), sig("VTCK"), sig("WNAM"),
};
// A new signature put in the wrong place stops the build here; otherwise the binary search could
// miss entries and drop their subrecords.
static_assert(std::ranges::is_sorted(ACTOR_SUBRECORDS));

}  // namespace

std::chrono::steady_clock::time_point creation_instant() {
  std::call_once(creation_once, [] {
    creation_at = std::chrono::steady_clock::now();
    // The flag is set after the instant is written. The release store pairs with the acquire load
    // in creation_instant_if_taken, so a thread that sees true also sees the finished instant.
    creation_taken.store(true, std::memory_order_release);
  });
  // No lock is needed for this read: call_once returns only after the one write is complete, and
  // nothing writes the instant again.
  return creation_at;
}

std::optional<std::chrono::steady_clock::time_point> creation_instant_if_taken() {
  if (!creation_taken.load(std::memory_order_acquire)) return std::nullopt;
  return creation_at;
}

snap::DecodedSubrecords decode_record_values(const esm::Schema& schema, const esm::RawRecord& record) {
  snap::DecodedSubrecords out;
  auto subrecords = esm::record_subrecords(record);
  if (!subrecords) return out;
  const esm::Signature type = record.header.signature;
  const bool actor = type == sig("CREA") || type == sig("NPC_");
  for (const esm::Subrecord& sub : *subrecords) {
    // The filter comes before the decoding, so an unwanted actor subrecord costs only a search.
    // Records of other types keep every subrecord that decodes.
    if (actor && !std::ranges::binary_search(ACTOR_SUBRECORDS, sub.signature)) continue;
    esm::DecodedSubrecord decoded = esm::decode_subrecord(type, sub, schema);
    if (!decoded.value) continue;
    // A subrecord for which the schema gives no definition is still kept, with its value as
    // decoded.
    if (const esm::SubrecordDef* def = esm::lookup_field_def(schema, type, sub.signature))
      enum_names_to_numbers(schema, def->ty, *decoded.value);
    out.emplace_back(sub.signature, std::move(*decoded.value));
  }
  return out;
}

}  // namespace ziz::game

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {


// Digits only, 1 or more, within 32 bits.
std::optional<std::uint32_t> karma_level(std::string_view digits) {
  // A plus sign is refused before the number is parsed, so a key ending in "+5" names no level.
  if (digits.starts_with('+')) return std::nullopt;
  const std::optional<std::uint32_t> n = parse_unsigned<std::uint32_t>(digits);
  if (!n || *n < 1) return std::nullopt;
  return n;
}

}  // namespace

KarmaTitles parse_karma_titles(std::string_view text) {
  KarmaTitles out;
  // A byte order mark left in place would hide a '[' at the very start of the text, and that
  // section would not be recognised.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  bool in_section = false;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = trim_white_space(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      std::size_t close = line.find(']');
      // The length is close - 1 because the name starts after the bracket: in "[Other]" the
      // bracket closes at 6 and the name has 5 characters. Without a closing bracket the rest of
      // the line is the name.
      std::string_view name = trim_white_space(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
      // Each header decides anew, so a later section of the same name adds to the same bands.
      in_section = ascii_lowercase(name) == "karma titles";
      continue;
    }
    if (!in_section) continue;
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string key = ascii_lowercase(trim_white_space(line.substr(0, eq)));
    std::string_view value = line.substr(eq + 1);
    // The note is cut off before the quotes are looked at: "Wanderer" in quotes followed by ";
    // note" must first lose the note for its closing quote to be the last character.
    value = trim_white_space(value.substr(0, value.find(';')));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = trim_white_space(value.substr(1, value.size() - 2));
    // An empty value is passed over and does not remove a title set earlier for the same level.
    if (value.empty()) continue;
    std::map<std::uint32_t, std::string>* band = nullptr;
    std::string_view rest;
    for (auto [prefix, target] : {std::pair{std::string_view("skarmictitlegood"), &out.good},
                                  std::pair{std::string_view("skarmictitleneutral"), &out.neutral},
                                  std::pair{std::string_view("skarmictitleevil"), &out.evil}}) {
      // No prefix is the start of another, so at most one matches. The key skarmictitlegood5
      // selects the good band and leaves "5" as the level.
      if (key.starts_with(prefix)) {
        band = target;
        rest = std::string_view(key).substr(prefix.size());
      }
    }
    if (band == nullptr) continue;
    if (auto level = karma_level(rest)) band->insert_or_assign(*level, std::string(value));
  }
  return out;
}

KarmaTitles karma_titles_table(std::optional<std::string_view> ini_text) {
  if (!ini_text) return {};
  return parse_karma_titles(*ini_text);
}


std::optional<std::string> karma_title(const KarmaTitles& table, std::int64_t level, std::string_view band) {
  const std::map<std::uint32_t, std::string>* titles = &table.neutral;
  if (band == "Good" || band == "Very Good") titles = &table.good;
  else if (band == "Evil" || band == "Very Evil") titles = &table.evil;
  // Besides answering early, this guards the rbegin below, which needs a map that is not empty.
  if (titles->empty()) return std::nullopt;
  // Level 0 and negative levels look up the title of level 1.
  const auto clamped = static_cast<std::uint32_t>(std::clamp<std::int64_t>(level, 1, 4294967295));
  if (auto it = titles->find(clamped); it != titles->end()) return it->second;
  // With titles at 1 and 30, level 31 takes the title of 30, while level 29 has none. With titles
  // at 30 and 40, level 35 has none either, because the highest title lies above it.
  if (level >= 31) {
    const auto& [top, title] = *titles->rbegin();
    if (top >= 30 && top < clamped) return title;
  }
  return std::nullopt;
}

namespace {

const JsonValue* member(const JsonObject& o, std::string_view key) {
  for (const JsonMember& m : o)
    if (m.key == key) return &m.value;
  return nullptr;
}

// Looking at the last entry is enough, because rules are filed in rising position: a repeat within
// one rule always finds that rule at the end of the list.
template <class K>
void append_once(HashMap<K, std::vector<std::size_t>>& index, K key, std::size_t rule) {
  auto& list = index[key];
  if (list.empty() || list.back() != rule) list.push_back(rule);
}

// Files one rule, at `pos`, under the forms it names, its form types, in
// general, or nowhere (a rule that can match nothing).
void file_ysi_rule(YsiRuleIndex& index, const JsonValue& value, std::size_t pos) {
  const JsonObject* rule = value.get_if<JsonObject>();
  if (rule == nullptr) {
    index.general.push_back(pos);
    return;
  }
  const JsonValue* formlist = member(*rule, "formlist");
  const std::uint64_t* fl = formlist ? formlist->get_if<std::uint64_t>() : nullptr;
  // A formlist that is absent or the unsigned number 0 leaves the form usable; with another value
  // the rule is filed by its form type instead.
  const bool form_index_allowed = formlist == nullptr || (fl != nullptr && *fl == 0);
  const JsonValue* form = member(*rule, "form");
  const JsonValue* mod = member(*rule, "mod");
  if (form_index_allowed && form != nullptr && mod != nullptr && mod->is_string()) {
    auto plugin = index.plugin_positions.find(ascii_lowercase(*mod->get_if<JsonString>()));
    // The position becomes the top byte of the form id, so it has to be below 256.
    if (plugin == index.plugin_positions.end() || plugin->second >= 256) return;  // dropped
    std::vector<std::uint32_t> ids;
    // One element that is no form id gives up the whole form list, and the rule falls through to
    // its form types. Nothing has been filed yet at that point.
    bool all_texts = true;
    if (const JsonArray* list = form->get_if<JsonArray>()) {
      if (list->empty()) return;  // dropped
      for (const JsonValue& v : *list) {
        auto id = parse_local_form_id(v);
        if (!id) {
          all_texts = false;
          break;
        }
        ids.push_back(*id);
      }
    } else if (auto id = parse_local_form_id(*form)) {
      ids.push_back(*id);
    } else {
      all_texts = false;
    }
    if (all_texts) {
      // For the plugin at position 1 the high part is 0x01000000, so the local id 0x00ABCD is
      // filed under 0x0100ABCD.
      const std::uint32_t high = static_cast<std::uint32_t>(plugin->second) << 24;
      for (std::uint32_t id : ids) append_once(index.by_form, high + id, pos);
      return;
    }
  }
  const JsonValue* type = member(*rule, "formType");
  if (type == nullptr || type->get_if<double>() != nullptr) {
    index.general.push_back(pos);
  } else if (const std::uint64_t* u = type->get_if<std::uint64_t>()) {
    // Keys have 16 bits: a larger number such as 70000 is filed nowhere rather than cut down to
    // another type.
    if (*u <= 0xFFFF) append_once(index.by_form_type, static_cast<std::uint16_t>(*u), pos);
  } else if (type->get_if<std::int64_t>() != nullptr) {
    // a negative type: dropped
  } else if (const JsonArray* list = type->get_if<JsonArray>()) {
    // Types are gathered first, since a later element may make the rule general: [40, "x"] must
    // leave no entry under 40. An empty array files nothing.
    std::vector<std::uint16_t> kept;
    bool general = false;
    for (const JsonValue& v : *list) {
      const std::uint64_t* e = v.get_if<std::uint64_t>();
      if (e == nullptr) {
        if (v.get_if<std::int64_t>() != nullptr) continue;  // below 0: no type, skipped
        general = true;
        break;
      }
      if (*e <= 0xFFFF) kept.push_back(static_cast<std::uint16_t>(*e));
    }
    if (general) index.general.push_back(pos);
    else
      for (std::uint16_t t : kept) append_once(index.by_form_type, t, pos);
  } else {
    index.general.push_back(pos);
  }
}

// Names are stored in lower case because file_ysi_rule lowers a rule's mod name before looking it
// up.
YsiRuleIndex index_with_plugins(std::span<const std::string> plugin_names) {
  YsiRuleIndex index;
  for (std::size_t i = 0; i < plugin_names.size(); ++i) index.plugin_positions.emplace(ascii_lowercase(plugin_names[i]), i);
  return index;
}

}  // namespace

// The plugin positions must be in place before the first rule is filed, or rules that name a form
// would be dropped.
YsiRuleIndex build_ysi_rule_index(std::span<const YsiRule> rules, std::span<const std::string> plugin_names) {
  YsiRuleIndex index = index_with_plugins(plugin_names);
  for (std::size_t pos = 0; pos < rules.size(); ++pos) file_ysi_rule(index, rules[pos].conditions, pos);
  return index;
}

}  // namespace ziz::game
