#pragma once
// The opcode catalogue "ziz.script.opcodes/1": the command names that this
// system's own command tables define, with their opcodes, and the two maps
// built from it on first use.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ziz::game {

inline constexpr std::string_view OPCODE_CATALOGUE_FORMAT = "ziz.script.opcodes/1";

// One command of a table: its name as the game spells it and its opcode.
struct CommandOpcode {
  std::string_view name;
  std::uint32_t opcode = 0;
};

// The commands of the tables this system defines, in table order: the
// game's own functions, then each extender module's commands that carry an
// opcode, in the order of the module table.
std::span<const CommandOpcode> system_command_opcodes();

// The catalogue's JSON text, made from `system_command_opcodes`.
const std::string& opcode_catalogue_text();

// The two maps of a catalogue text, each from a pass of its own: the opcode
// of each lower-case name (a later equal name wins), and the names of each
// opcode in catalogue order. Only entries whose opcode is an integer from 0
// to 2^32 - 1 count; bad text gives an empty map.
std::unordered_map<std::string, std::uint32_t> catalogue_opcodes_by_name(std::string_view catalogue);
std::unordered_map<std::uint32_t, std::vector<std::string>> catalogue_names_by_opcode(std::string_view catalogue);

// The embedded catalogue's maps, built on first use.
std::optional<std::uint32_t> opcode_by_name(std::string_view name);
std::vector<std::string> names_by_opcode(std::uint32_t opcode);

}  // namespace ziz::game
