/*
 * Answers two script queries without touching the game state. One table feeds both the dispatch
 * and the packed names, so a command added there is found under its name without a second list.
 */
#include "ziz/game/extender/opcode_debug_commands.hpp"

#include "ziz/game/extender/answers.hpp"
#include "ziz/game/functions/opcodes.hpp"

namespace ziz::game {

namespace {

using answers::number;
using answers::reference;
using script::CommandResult;

CommandResult command_opcode(Game&, const DispatchCall& call) {
  const auto* text = call.args.empty() ? nullptr : call.args[0].as_str();
  // A missing or non-text argument is looked up as an empty name, and a name the catalogue does
  // not know answers 0.
  const std::optional<std::uint32_t> opcode = opcode_by_name(text != nullptr ? text->text : std::string_view());
  return number(static_cast<double>(opcode.value_or(0)));
}

CommandResult debug_selection(Game&, const DispatchCall&) { return reference(0); }

constexpr ModuleCommand COMMANDS[] = {
    {"getcommandopcode", command_opcode},
    {"getdebugselection", debug_selection},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);
// Stops the build if the packed names break their own format.
static_assert(PACKED.names().well_formed());

}  // namespace

constinit const CommandNames OPCODE_DEBUG_NAMES = PACKED.names();

std::span<const ModuleCommand> opcode_debug_command_list() { return COMMANDS; }

CommandResult opcode_debug_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
