#include "ziz/game/functions/opcodes.hpp"

#include <array>
#include <unordered_map>

#include "ziz/base/ascii.hpp"
#include "ziz/base/json.hpp"
#include "ziz/base/json_tree.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/functions/vanilla_functions.hpp"

namespace ziz::game {

std::span<const CommandOpcode> system_command_opcodes() {
  static const std::vector<CommandOpcode> table = [] {
    std::vector<CommandOpcode> t;
    for (const VanillaFunction& f : VANILLA_FUNCTIONS) t.push_back({f.name, f.opcode});
    for (const ModuleNames& m : registered_module_names()) t.insert(t.end(), m.opcodes.begin(), m.opcodes.end());
    return t;
  }();
  return table;
}

const std::string& opcode_catalogue_text() {
  static const std::string text = [] {
    JsonObject opcodes;
    for (const CommandOpcode& c : system_command_opcodes())
      opcodes.push_back({std::string(c.name), JsonValue(std::uint64_t{c.opcode})});
    JsonObject root{
        {"format", JsonValue(std::string(OPCODE_CATALOGUE_FORMAT))},
        {"source", JsonValue("the command names and opcodes of this system's own command tables")},
        {"opcodes", JsonValue(std::move(opcodes))},
    };
    return to_json_text(JsonValue(std::move(root))).value_or(std::string());
  }();
  return text;
}

struct OpcodeMaps {
  std::unordered_map<std::string, std::uint32_t> by_name;
  std::unordered_map<std::uint32_t, std::vector<std::string>> by_opcode;
};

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
  for (const JsonNodeMember& m : opcodes->members())
    if (m.value.is_uint() && m.value.uint() <= 0xFFFFFFFFu)
      f(m.key, static_cast<std::uint32_t>(m.value.uint()));
}

OpcodeMaps build(std::string_view catalogue) {
  OpcodeMaps maps;
  each_entry(catalogue, [&](std::string_view name, std::uint32_t opcode) {
    maps.by_name.insert_or_assign(ascii_lowercase(name), opcode);
    maps.by_opcode[opcode].emplace_back(name);
  });
  return maps;
}

// Each map is process-wide, built by its own pass the first time it is
// asked for; users arriving meanwhile wait for it.
const OpcodeMaps& name_map() {
  static const OpcodeMaps maps = [] {
    OpcodeMaps m;
    each_entry(opcode_catalogue_text(),
               [&](std::string_view name, std::uint32_t op) { m.by_name.insert_or_assign(ascii_lowercase(name), op); });
    return m;
  }();
  return maps;
}
const OpcodeMaps& opcode_map() {
  static const OpcodeMaps maps = [] {
    OpcodeMaps m;
    each_entry(opcode_catalogue_text(),
               [&](std::string_view name, std::uint32_t op) { m.by_opcode[op].emplace_back(name); });
    return m;
  }();
  return maps;
}

std::optional<std::uint32_t> lookup(const OpcodeMaps& maps, std::string_view name) {
  auto it = maps.by_name.find(ascii_lowercase(name));
  if (it == maps.by_name.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> lookup(const OpcodeMaps& maps, std::uint32_t opcode) {
  auto it = maps.by_opcode.find(opcode);
  return it == maps.by_opcode.end() ? std::vector<std::string>{} : it->second;
}

}  // namespace

std::optional<std::uint32_t> opcode_by_name(std::string_view name) { return lookup(name_map(), name); }
std::vector<std::string> names_by_opcode(std::uint32_t opcode) { return lookup(opcode_map(), opcode); }

std::optional<std::uint32_t> opcode_by_name(std::string_view catalogue, std::string_view name) {
  return lookup(build(catalogue), name);
}
std::vector<std::string> names_by_opcode(std::string_view catalogue, std::uint32_t opcode) {
  return lookup(build(catalogue), opcode);
}

}  // namespace ziz::game
