/*
 * Turns a folder of commented JSON files into one rule configuration, or into the text of the
 * first problem met. load_ysi_config supplies the real folder and file reader; read_ysi_config
 * works on whatever names and reader it is given, so it can run without a disk. A file goes
 * through byte and UTF-8 checks, comment stripping, parsing and rule checks in that order, and its
 * rules join two lists shared by the files. Only after the last file has passed are the tag rules
 * sorted and the icon rules reduced to one entry per tag.
 */
#include "ziz/game/extender/ysi_config.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "ziz/base/ascii.hpp"
#include "ziz/base/json_tree.hpp"
#include "ziz/base/json_unique.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/anim/folder_listings.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/extender/ysi_tags.hpp"

namespace ziz::game {
namespace {

bool json_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Integers as a signed 64-bit value: a negative number, or an unsigned one
// not above the signed range.
std::optional<std::int64_t> json_integer(const JsonNode& n) {
  if (n.is_sint()) return n.sint();
  if (n.is_uint() && n.uint() <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(n.uint());
  return std::nullopt;
}

const JsonNode* member(const JsonNode& object, std::string_view key) {
  for (const JsonNodeMember& m : object.members())
    if (m.key == key) return &m.value;
  return nullptr;
}

}  // namespace

Result<std::string> strip_ysi_comments(std::string_view text) {
  std::string out(text);
  bool in_string = false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    if (in_string) {
      // Skipping the next character keeps an escaped quote from ending the string, while a quote
      // after two backslashes still ends it.
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '/') {
      for (; i < out.size() && out[i] != '\n'; ++i) out[i] = ' ';
    } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
      out[i] = out[i + 1] = ' ';
      const std::size_t end = out.find("*/", i + 2);
      if (end == std::string::npos) return fail_text("unterminated ySI configuration comment");
      for (std::size_t j = i + 2; j < end; ++j)
        if (out[j] != '\n' && out[j] != '\r') out[j] = ' ';
      out[end] = out[end + 1] = ' ';
      i = end + 1;
    }
  }
  in_string = false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == ',') {
      std::size_t j = i + 1;
      while (j < out.size() && json_white(out[j])) ++j;
      // Only the comma next to the closer goes: "[1,,]" becomes "[1, ]".
      if (j < out.size() && (out[j] == ']' || out[j] == '}')) out[i] = ' ';
    }
  }
  return out;
}

Result<YsiConfig> read_ysi_config(
    std::vector<std::string> names,
    const std::function<std::optional<std::vector<std::uint8_t>>(std::string_view)>& read) {
  std::erase_if(names, [](const std::string& n) { return !(n.size() > 4 && iends_with(n, ".json")); });
  // The main file is added when the folder does not list it under any letter case, so its absence
  // shows up as a failed read and not as an empty configuration.
  if (std::none_of(names.begin(), names.end(), [](const std::string& n) { return iequals(n, "ySI.json"); }))
    names.push_back("ySI.json");
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return icompare(a, b) < 0; });
  // Counted after the main file was added: 127 other files and ySI.json just reach the bound of
  // 128.
  if (names.size() > YSI_MAX_FILES) return fail_text("ySI filename configuration exceeds the mapped file bound");

  std::vector<YsiRule> tag_rules, icon_rules;
  std::size_t total = 0, rule_count = 0;
  for (const std::string& name : names) {
    const auto bytes = read("menus\\ySI\\" + name);
    if (!bytes) return fail("ySI filename configuration unavailable: {}", name);
    // The size adds up over the files, blank ones included.
    total += bytes->size();
    if (total > YSI_MAX_BYTES) return fail_text("ySI filename configuration exceeds the mapped byte bound");
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!is_valid_utf8(text)) return fail_text("ySI configuration is not UTF-8");
    while (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::string stripped = ZIZ_TRY(strip_ysi_comments(text));
    if (!is_valid_utf8(stripped)) return fail_text("invalid UTF-8 in ySI configuration");
    // A file of nothing but comments or white space is passed over; ySI.json alone goes on to the
    // parser even then.
    if (std::all_of(stripped.begin(), stripped.end(), json_white) && !iequals(name, "ySI.json")) continue;
    const auto tree = parse_json_tree_unique_keys(stripped);
    if (!tree) return fail_text("invalid ySI commented configuration");
    const JsonNode& root = tree->root();
    if (!root.is_object()) return fail_text("ySI configuration must be an object");
    for (const auto& [key, list] : {std::pair{"tags", &tag_rules}, std::pair{"icons", &icon_rules}}) {
      const JsonNode* section = member(root, key);
      if (section == nullptr) continue;
      if (!section->is_array()) return fail_text("ySI rule section must be an array");
      for (const JsonNode& rule : section->elements()) {
        if (!rule.is_object()) return fail_text("ySI rule must be an object");
        const JsonNode* priority = member(rule, "priority");
        const auto value = priority ? json_integer(*priority) : std::nullopt;
        if (!value) return fail_text("ySI rule priority must be an integer");
        const JsonNode* tag = member(rule, "tag");
        if (tag == nullptr || !tag->is_string()) return fail_text("ySI rule tag must be a string");
        // Rules past the bound are checked but not kept, so that no more
        // than the bound is held; the bound fails the load once the file
        // is through, after the rules' own failures.
        if (++rule_count > YSI_MAX_RULES) continue;
        list->push_back(YsiRule{std::string(tag->string()), *value, rule.to_value()});
      }
    }
    if (rule_count > YSI_MAX_RULES) return fail_text("ySI filename configuration exceeds the mapped rule bound");
  }

  YsiConfig config;
  // Stable, so rules of equal priority stay in file name order and, within a file, in written
  // order.
  std::stable_sort(tag_rules.begin(), tag_rules.end(),
                   [](const YsiRule& a, const YsiRule& b) { return a.priority > b.priority; });
  config.tag_rules = std::move(tag_rules);

  // The keys and pointers look into icon_rules, which must not change while this map is in use.
  std::map<std::string_view, std::vector<const YsiRule*>> by_tag;
  for (const YsiRule& rule : icon_rules) by_tag[rule.tag].push_back(&rule);
  for (const auto& [tag, rules] : by_tag) {
    std::int64_t best = INT64_MIN;
    for (const YsiRule* r : rules) best = std::max(best, r->priority);
    YsiIconEntry entry;
    std::set<std::string_view> files;
    bool missing = false;
    for (const YsiRule* r : rules) {
      if (r->priority != best) continue;
      const JsonString* file = nullptr;
      if (const auto* object = r->conditions.get_if<JsonObject>())
        for (const JsonMember& m : *object)
          if (m.key.view() == "filename") {
            file = m.value.get_if<JsonString>();
            break;
          }
      // One selected rule without a filename string spoils the whole tag; a lower priority is not
      // tried instead.
      if (file == nullptr) {
        missing = true;
        break;
      }
      // A set, so two selected rules that name the same file are no tie.
      files.insert(file->view());
    }
    if (missing) entry.reason = "selected ySI icon has no filename string";
    else if (files.size() == 1) entry.filename = std::string(*files.begin());
    else entry.reason = "missing or ambiguous ySI icon filename; native defaults/ties remain unqualified";
    config.icon_table.emplace(std::string(tag), std::move(entry));
  }
  return config;
}

Result<YsiConfig> load_ysi_config() {
  std::vector<std::string> names;
  for (FolderFile& file : list_folder_files("menus\\ySI")) names.push_back(std::move(file.name));
  return read_ysi_config(std::move(names), [](std::string_view path) -> std::optional<std::vector<std::uint8_t>> {
    return find_mod_file_or_host(path);
  });
}

}  // namespace ziz::game
