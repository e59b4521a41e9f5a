#include "ziz/game/extender/gaps/gaps_commands.hpp"

#include <algorithm>

#include "ziz/game/extender/gaps/actor_commands.hpp"
#include "ziz/game/extender/gaps/gaps_state.hpp"
#include "ziz/game/extender/gaps/interface_commands.hpp"
#include "ziz/game/extender/gaps/magic_perk_commands.hpp"
#include "ziz/game/extender/gaps/record_flag_commands.hpp"
#include "ziz/game/extender/gaps/record_link_commands.hpp"
#include "ziz/game/extender/gaps/reference_commands.hpp"
#include "ziz/game/extender/gaps/world_commands.hpp"
#include "ziz/game/functions/vanilla_functions.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

GapsState& gaps_state(Game& game) { return game.modules.get<GapsState>(); }

namespace {

struct FamilyCommands {
  GapsFamily family;
  std::span<const ModuleCommand> commands;
};
constexpr FamilyCommands FAMILIES[] = {
    {GapsFamily::RecordFlags, gaps::RECORD_FLAG_COMMANDS}, {GapsFamily::RecordLinks, gaps::RECORD_LINK_COMMANDS},
    {GapsFamily::MagicPerks, gaps::MAGIC_PERK_COMMANDS},   {GapsFamily::Actors, gaps::ACTOR_COMMANDS},
    {GapsFamily::References, gaps::REFERENCE_COMMANDS},    {GapsFamily::World, gaps::WORLD_COMMANDS},
    {GapsFamily::Interface, gaps::INTERFACE_COMMANDS},
};

constexpr std::size_t family_name_count() {
  std::size_t n = 0;
  for (const FamilyCommands& f : FAMILIES) n += f.commands.size();
  return n;
}
static_assert(family_name_count() == GAPS_NAME_COUNT);

// The catalogue's spelling of a name is the compared name in its own letters.
constexpr bool spelled_as_compared(std::string_view spelled, std::string_view compared) {
  if (spelled.size() != compared.size()) return false;
  for (std::size_t k = 0; k < spelled.size(); ++k) {
    const char c = spelled[k] >= 'A' && spelled[k] <= 'Z' ? static_cast<char>(spelled[k] - 'A' + 'a') : spelled[k];
    if (c != compared[k]) return false;
  }
  return true;
}

// A name's opcode is the catalogue's; a name the catalogue leaves to the
// game's function registry (GetGlobalValue) has the game's own; 0 else.
constexpr std::uint32_t opcode_of(std::string_view name) {
  for (const CommandOpcode& c : NVSE_GAPS_OPCODES)
    if (spelled_as_compared(c.name, name)) return c.opcode;
  for (const VanillaFunction& f : VANILLA_FUNCTIONS)
    if (spelled_as_compared(f.name, name)) return f.opcode;
  return 0;
}

constexpr std::array<GapsName, GAPS_NAME_COUNT> family_names() {
  std::array<GapsName, GAPS_NAME_COUNT> out{};
  std::size_t at = 0;
  for (const FamilyCommands& f : FAMILIES)
    for (const ModuleCommand& c : f.commands) out[at++] = GapsName{c.name, opcode_of(c.name), f.family};
  return out;
}

// Shortest name first, then in byte order: the order the sweep and the
// fuzz seeds walk the entry's names in.
constexpr std::array<ModuleCommand, GAPS_NAME_COUNT> sorted_commands() {
  std::array<ModuleCommand, GAPS_NAME_COUNT> out{};
  std::size_t at = 0;
  for (const FamilyCommands& f : FAMILIES)
    for (const ModuleCommand& c : f.commands) out[at++] = c;
  std::ranges::sort(out, [](const ModuleCommand& a, const ModuleCommand& b) {
    return a.name.size() != b.name.size() ? a.name.size() < b.name.size() : a.name < b.name;
  });
  return out;
}

constexpr std::array<ModuleCommand, GAPS_NAME_COUNT> COMMANDS = sorted_commands();
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);
static_assert(PACKED.names().well_formed());

// No name of these lengths is in the table.
constexpr bool length_can_match(std::size_t n) { return n >= 7 && n <= 33 && n != 28 && n != 29 && n != 31 && n != 32; }

constexpr bool names_distinct_and_in_range() {
  for (std::size_t i = 0; i < COMMANDS.size(); ++i) {
    if (!length_can_match(COMMANDS[i].name.size())) return false;
    // Sorted: a name listed twice sits next to itself.
    if (i + 1 < COMMANDS.size() && COMMANDS[i].name == COMMANDS[i + 1].name) return false;
  }
  return true;
}
static_assert(names_distinct_and_in_range());

// Every name of the catalogue is one the table answers.
constexpr bool catalogue_names_listed() {
  for (const CommandOpcode& c : NVSE_GAPS_OPCODES)
    if (std::ranges::none_of(COMMANDS, [&](const ModuleCommand& m) { return spelled_as_compared(c.name, m.name); }))
      return false;
  return true;
}
static_assert(catalogue_names_listed());

}  // namespace

constexpr std::array<GapsName, GAPS_NAME_COUNT> NVSE_GAPS_NAMES = family_names();

constinit const CommandNames NVSE_GAPS_ANSWERED_NAMES = PACKED.names();

std::span<const ModuleCommand> nvse_gaps_command_list() { return COMMANDS; }

script::CommandResult nvse_gaps_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
