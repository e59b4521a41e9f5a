/*
 * Reads a binary KeyValues tree from a byte string and turns the 75 achievements in it into one
 * line of JSON. A read position passed by reference runs through the recursive reader, each call
 * going on where the last one stopped. The tree is then searched by lookups that hand a missing or
 * wrongly typed node on as null, so a chain of them needs one check at its end. Entries gather in
 * a map by number, and the file is written only once A01 to A75 are all present.
 */
#include "kzr/cooker/achievements.hpp"

#include <fmt/format.h>

namespace kzr::cooker::achievements {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view APP_ID = "22380";

// The depth check stands before any read and bounds the recursion, as the input decides how deep
// it nests. The outermost call has depth 0, so 64 sections may nest below it and the 65th is
// refused.
Result<Section> read_section(std::string_view bytes, size_t& pos, bool top, int depth) {
  if (depth > MAX_DEPTH) return std::unexpected(fmt::format("sections nested deeper than {}", MAX_DEPTH));
  Section section;
  for (;;) {
    if (pos >= bytes.size()) {
      // Only the outermost section may end with the data; a nested one needs its end byte.
      if (top) return section;
      return std::unexpected("a cut section");
    }
    auto type = static_cast<unsigned char>(bytes[pos++]);
    // The end byte has no name after it, so it is handled before a name is read.
    if (type == 8) return section;
    auto name = read_cstring(bytes, pos);
    if (!name) return std::unexpected(name.error());
    KvValue value;
    switch (type) {
      case 0: {
        auto nested = read_section(bytes, pos, false, depth + 1);
        if (!nested) return std::unexpected(nested.error());
        value.value = std::move(*nested);
        break;
      }
      case 1: {
        auto text = read_cstring(bytes, pos);
        if (!text) return std::unexpected(text.error());
        value.value = std::move(*text);
        break;
      }
      case 2: {
        // read_cstring leaves the position no further than the size, so this subtraction cannot
        // wrap.
        if (bytes.size() - pos < 4) return std::unexpected("a cut integer");
        uint32_t v = 0;
        // Lowest byte first: 01 02 00 00 gives 1 + 2 * 256 = 513.
        for (int k = 0; k < 4; ++k) v |= uint32_t(static_cast<unsigned char>(bytes[pos + k])) << (8 * k);
        pos += 4;
        value.value = static_cast<int32_t>(v);
        break;
      }
      default:
        // The name's zero byte is the byte just before the position.
        return std::unexpected(fmt::format("an unknown KeyValues type {} at {}", type, pos - 1));
    }
    // A name met again replaces the earlier value, even one of another type.
    section.insert_or_assign(std::move(*name), std::move(value));
  }
}

const Section* section_of(const KvValue* v) { return v ? std::get_if<Section>(&v->value) : nullptr; }

const KvValue* find(const Section* s, std::string_view key) {
  if (!s) return nullptr;
  auto it = s->find(std::string(key));
  return it == s->end() ? nullptr : &it->second;
}

// Languages come out in the map's name order, not the schema's. A display that is no section, or
// lacks the key, gives "{}".
std::string language_object(const KvValue& display, std::string_view key) {
  std::vector<std::string> entries;
  if (const Section* langs = section_of(find(section_of(&display), key))) {
    for (const auto& [lang, v] : *langs) {
      if (lang == "token") continue;
      if (const auto* text = std::get_if<std::string>(&v.value))
        entries.push_back(json_quote(lang) + ":" + json_quote(*text));
    }
  }
  return fmt::format("{{{}}}", fmt::join(entries, ","));
}

// An integer hides when it is not 0, a text when it is not exactly "0"; a missing entry or a
// section does not hide.
bool hidden(const KvValue& display) {
  const KvValue* h = find(section_of(&display), "hidden");
  if (!h) return false;
  if (const auto* i = std::get_if<int32_t>(&h->value)) return *i != 0;
  if (const auto* s = std::get_if<std::string>(&h->value)) return *s != "0";
  return false;
}

// "A01" to "A75": the two characters after "A" as an unsigned decimal number
// (two digits, or "+" and a digit).
std::optional<int> achievement_number(std::string_view name) {
  if (name.size() != 3 || name[0] != 'A') return std::nullopt;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (digit(name[1]) && digit(name[2])) return (name[1] - '0') * 10 + (name[2] - '0');
  // "A+5" gives 5 just as "A05" does, so the two collide in the table.
  if (name[1] == '+' && digit(name[2])) return name[2] - '0';
  return std::nullopt;
}

}  // namespace

// The position moves only on success, to just past the zero byte, which may be the end of the
// data.
Result<std::string> read_cstring(std::string_view bytes, size_t& pos) {
  size_t zero = bytes.find('\0', pos);
  if (zero == std::string_view::npos) return std::unexpected("an unended string");
  std::string text = lossy_utf8(bytes.substr(pos, zero - pos));
  pos = zero + 1;
  return text;
}

Result<Section> read_key_values(std::string_view bytes, size_t& pos, bool top) {
  return read_section(bytes, pos, top, 0);
}

std::string json_quote(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    // Compared as unsigned, bytes of UTF-8 sequences stay above 32 and are copied through; a
    // signed char could make them negative and have them escaped as control characters.
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 32) {
          out += fmt::format("\\u{:04x}", c);
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

std::optional<fs::path> schema_file(const std::vector<fs::path>& steam_dirs) {
  for (const auto& dir : steam_dirs) {
    auto p = dir / "appcache" / "stats" / fmt::format("UserGameStatsSchema_{}.bin", APP_ID);
    if (is_file(p)) return p;
  }
  return std::nullopt;
}

Result<std::string> achievements_json(std::string_view schema) {
  size_t pos = 0;
  auto top = read_key_values(schema, pos, true);
  if (!top) return std::unexpected(top.error());

  const Section* stats = section_of(find(section_of(find(&*top, APP_ID)), "stats"));
  if (!stats) return std::unexpected("no stats in the schema");

  // Ordered by number, which gives both the output order and the range check below.
  std::map<int, std::string> table;
  for (const auto& [stat_name, stat_value] : *stats) {
    const Section* stat = section_of(&stat_value);
    if (!stat) continue;
    const KvValue* type = find(stat, "type");
    const auto* type_text = type ? std::get_if<std::string>(&type->value) : nullptr;
    if (!type_text || *type_text != "ACHIEVEMENTS") continue;
    const KvValue* bits_value = find(stat, "bits");
    if (!bits_value) continue;
    const Section* bits = section_of(bits_value);
    if (!bits) continue;
    for (const auto& [bit_name, bit_value] : *bits) {
      const Section* bit = section_of(&bit_value);
      if (!bit) continue;
      const KvValue* name_value = find(bit, "name");
      const auto* name = name_value ? std::get_if<std::string>(&name_value->value) : nullptr;
      if (!name) continue;
      auto number = achievement_number(*name);
      // Bits without a usable name or number are passed over; from here on the bit counts as an
      // achievement, and a fault in it fails the whole conversion.
      if (!number) continue;
      if (table.contains(*number)) return std::unexpected(fmt::format("{} twice", *name));
      const KvValue* display = find(bit, "display");
      if (!display) return std::unexpected(fmt::format("{} has no display", *name));
      table[*number] = fmt::format(R"({{"key":{},"names":{},"descriptions":{},"hidden":{}}})",
                                   json_quote(*name), language_object(*display, "name"),
                                   language_object(*display, "desc"), hidden(*display));
    }
  }
  // Keys are unique integers, so 75 of them with lowest 1 and highest 75 leave no gap.
  bool complete = table.size() == 75 && table.begin()->first == 1 && table.rbegin()->first == 75;
  if (!complete) return std::unexpected(fmt::format("expected A01 to A75, found {} entries", table.size()));

  std::string text = "{";
  for (const auto& [number, json] : table) {
    // The text holds just the opening brace before the first entry, so no comma precedes that one.
    if (text.size() > 1) text += ',';
    text += fmt::format("\"{}\":{}", number, json);
  }
  text += "}";
  return text;
}

Result<std::string> write(const fs::path& schema, const fs::path& out) {
  auto bytes = read_file(schema, TEXT_LIMIT);
  if (!bytes) return std::unexpected(fmt::format("{}: {}", path_text(schema), bytes.error()));
  auto text = achievements_json(*bytes);
  if (!text) return std::unexpected(text.error());
  fs::path file = out / "achievements.json";
  if (auto w = write_file(file, *text); !w)
    return std::unexpected(fmt::format("{}: {}", path_text(file), w.error()));
  // The count can be fixed text because achievements_json fails on any other number of entries.
  return fmt::format("75 achievements -> {}", path_text(file));
}

}  // namespace kzr::cooker::achievements
