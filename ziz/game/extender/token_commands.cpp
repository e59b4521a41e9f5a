/*
 * Answers the token commands with fixed results, looking up the called name in one constant table
 * and running the handler beside it.
 */
#include "ziz/game/extender/token_commands.hpp"

#include "ziz/game/extender/answers.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;

CommandResult no_token_ref(Game&, const DispatchCall&) { return answers::reference(0); }
CommandResult no_token_value(Game&, const DispatchCall&) { return answers::number(0); }

// The dispatcher, the published list and the packed names all draw on this table, so a new row
// reaches all three.
constexpr ModuleCommand COMMANDS[] = {
    {"gettokenref", no_token_ref},
    {"settokenref", no_token_value},
    {"gettokenvalue", no_token_value},
    {"settokenvalue", no_token_value},
    {"settokenvalueandref", no_token_value},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit makes the names ready before any dynamic initialisation runs.
constinit const CommandNames TOKEN_COMMAND_NAMES = PACKED.names();

std::span<const ModuleCommand> token_command_list() { return COMMANDS; }

CommandResult token_commands(Game& game, const DispatchCall& call) { return run_listed_command(COMMANDS, game, call); }

}  // namespace ziz::game
