/*
 * Builds one table of command names and opcodes, writes it out as JSON text, and answers lookups
 * from maps parsed back out of that text. The first lookup by name or opcode sets off the whole
 * chain: table, text, then map. Each stage is a function-local static, so it is built once and
 * later changes to its source are not seen.
 */
#include "ziz/game/functions/opcodes.hpp"

#include <array>
#include <unordered_map>

#include "ziz/base/ascii.hpp"
#include "ziz/base/json.hpp"
#include "ziz/base/json_tree.hpp"
#include "ziz/game/functions/registry_services.hpp"
#include "ziz/game/functions/vanilla_functions.hpp"

namespace ziz::game {

std::span<const CommandOpcode> system_command_opcodes() {
  static const std::vector<CommandOpcode> table = [] {
    std::vector<CommandOpcode> t;
    for (const VanillaFunction& f : VANILLA_FUNCTIONS) t.push_back({f.name, f.opcode});
    // The extender commands are read once, so the registry services must be ready before the first
    // call that reaches this table.
    const std::span<const CommandOpcode> extender = registry_services().extender_opcodes();
    t.insert(t.end(), extender.begin(), extender.end());
    return t;
  }();
  return table;
}

const std::string& opcode_catalogue_text() {
  static const std::string text = [] {
    JsonObject opcodes;
    // Repeated names stay as separate members in table order; the maps decide later what a repeat
    // means.
    for (const CommandOpcode& c : system_command_opcodes())
      opcodes.push_back({std::string(c.name), JsonValue(std::uint64_t{c.opcode})});
    JsonObject root{
        {"format", JsonValue(std::string(OPCODE_CATALOGUE_FORMAT))},
        {"source", JsonValue("the command names and opcodes of this system's own command tables")},
        {"opcodes", JsonValue(std::move(opcodes))},
    };
    // If writing fails, the text stays empty for the rest of the process; no error reaches the
    // caller.
    return to_json_text(JsonValue(std::move(root))).value_or(std::string());
  }();
  return text;
}

namespace {

// Entries whose value is a non-negative integer below 2^32, in order.
template <class F>
void each_entry(std::string_view catalogue, F&& f) {
  auto tree = parse_json_tree(catalogue);
  if (!tree || !tree->root().is_object()) return;
  // Of repeated "opcodes" members the last one holds.
  const JsonNode* opcodes = nullptr;
  for (const JsonNodeMember& m : tree->root().members())
    if (m.key == "opcodes") opcodes = &m.value;
  if (opcodes == nullptr || !opcodes->is_object()) return;
  // Entries that do not fit are skipped one by one, so a bad entry does not cost the others.
  for (const JsonNodeMember& m : opcodes->members())
    if (m.value.is_uint() && m.value.uint() <= 0xFFFFFFFFu)
      f(m.key, static_cast<std::uint32_t>(m.value.uint()));
}

}  // namespace

std::unordered_map<std::string, std::uint32_t> catalogue_opcodes_by_name(std::string_view catalogue) {
  std::unordered_map<std::string, std::uint32_t> by_name;
  // Overwriting lets a later command take over a name, so an extender's opcode beats the game's
  // own for the same name in any letter case.
  each_entry(catalogue,
             [&](std::string_view name, std::uint32_t op) { by_name.insert_or_assign(ascii_lowercase(name), op); });
  return by_name;
}

std::unordered_map<std::uint32_t, std::vector<std::string>> catalogue_names_by_opcode(std::string_view catalogue) {
  std::unordered_map<std::uint32_t, std::vector<std::string>> by_opcode;
  // Names keep their spelling here, and an opcode shared by several commands lists them all.
  each_entry(catalogue, [&](std::string_view name, std::uint32_t op) { by_opcode[op].emplace_back(name); });
  return by_opcode;
}

// Each map is process-wide, built the first time it is asked for; users
// arriving meanwhile wait for it.
std::optional<std::uint32_t> opcode_by_name(std::string_view name) {
  static const auto by_name = catalogue_opcodes_by_name(opcode_catalogue_text());
  // The name is lowercased just as the keys were, so "GetScale" and "getscale" find the same
  // entry.
  auto it = by_name.find(ascii_lowercase(name));
  if (it == by_name.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> names_by_opcode(std::uint32_t opcode) {
  static const auto by_opcode = catalogue_names_by_opcode(opcode_catalogue_text());
  auto it = by_opcode.find(opcode);
  // The caller gets its own copy; an unknown opcode gives an empty list.
  return it == by_opcode.end() ? std::vector<std::string>{} : it->second;
}

}  // namespace ziz::game
