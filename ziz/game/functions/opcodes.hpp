#pragma once
// The opcode catalogue "ziz.script.opcodes/1": the command names that this
// system's own command tables define, with their opcodes, and the two maps
// built from it on first use.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// The maps of a catalogue text: names by lower-case name, and the names of
// each opcode in catalogue order. Bad text gives empty maps.
struct OpcodeMaps;
std::optional<std::uint32_t> opcode_by_name(std::string_view name);
std::vector<std::string> names_by_opcode(std::uint32_t opcode);

// The same over a catalogue text of the caller's, built afresh.
std::optional<std::uint32_t> opcode_by_name(std::string_view catalogue, std::string_view name);
std::vector<std::string> names_by_opcode(std::string_view catalogue, std::uint32_t opcode);

}  // namespace ziz::game
