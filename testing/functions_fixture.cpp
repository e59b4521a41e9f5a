/*
 * Enters the built-in functions and the console toggles into the sample game's script library and
 * calls them by name. functions_cooked_game sends that table through the snapshot writers and
 * readers with the rest of the data. call_function then turns a name into an opcode, runs the call
 * and searches the event log for a failure the call left.
 */
#include "testing/functions_fixture.hpp"

#include <cstdlib>

#include "ziz/base/ascii.hpp"
#include "ziz/game/functions/console/toggles.hpp"
#include "ziz/game/functions/dispatcher.hpp"
#include "ziz/game/functions/opcodes.hpp"
#include "ziz/game/functions/vanilla_functions.hpp"

namespace ziz::testing {

namespace {

// The two maps have to agree: the name key is lower-cased while the entry keeps its spelling. An
// opcode or name that is added again replaces what its map held.
void add_entry(script::ScriptLibrary& library, std::string_view name, std::uint16_t opcode) {
  script::FunctionEntry e;
  e.opcode = opcode;
  e.name = std::string(name);
  library.functions.insert_or_assign(opcode, std::move(e));
  library.opcodes_by_name.insert_or_assign(ascii_lowercase(name), opcode);
}

}  // namespace

void add_function_table(snap::GameData& data) {
  for (const game::VanillaFunction& f : game::VANILLA_FUNCTIONS) add_entry(data.script_library, f.name, f.opcode);
  for (std::size_t i = 0; i < game::CONSOLE_TOGGLES.size(); ++i)
    add_entry(data.script_library, game::CONSOLE_TOGGLES[i].name, static_cast<std::uint16_t>(TOGGLE_OPCODE_FIRST + i));
}

std::unique_ptr<CookedGame> functions_cooked_game() {
  snap::GameData data = sample_game_data();
  add_function_table(data);
  return written_cooked_game(sample_game_sim_data(), sample_game_world_data(), data, sample_records(1));
}

}  // namespace ziz::testing

namespace ziz::testing {

CallOutcome call_function(game::Game& game, std::string_view name, std::vector<game::CallArg> args,
                          std::optional<game::FormId> receiver, std::string unit) {
  const std::optional<std::uint32_t> opcode = game::opcode_by_name(name);
  if (!opcode) std::abort();  // a test names a function of the registry
  game::ScriptCall call;
  call.receiver = receiver;
  call.unit_name = std::make_shared<const std::string>(std::move(unit));
  call.opcode = static_cast<std::uint16_t>(*opcode);
  // Taken before the call, so that a failure logged earlier is not counted as this one's: with 3
  // events already in the log, the search starts at index 3.
  const std::size_t mark = game.event_log.size();
  CallOutcome out{game::call_vanilla_function(game, call, args, std::nullopt), std::nullopt};
  for (std::size_t i = mark; i < game.event_log.size(); ++i)
    if (const auto* f = game.event_log[i].event.as<game::event::FunctionFailed>()) {
      out.error = f->error;
      break;
    }
  return out;
}

// The leading flag tells a form reference from a plain number, and the field that is not in use
// stays zero.
game::CallArg num_arg(double x) { return game::CallArg{game::CallArg::Number{false, 0, x}}; }
game::CallArg ref_arg(game::FormId id) { return game::CallArg{game::CallArg::Number{true, id, 0}}; }
game::CallArg code_arg(std::uint16_t code) { return game::CallArg{game::CallArg::Code{code}}; }
game::CallArg text_arg(std::string text) { return game::CallArg{game::CallArg::Text{std::move(text)}}; }

}  // namespace ziz::testing
