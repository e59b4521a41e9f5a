#include "testing/functions_fixture.hpp"

#include "ziz/base/ascii.hpp"
#include "ziz/game/functions/console/toggles.hpp"
#include "ziz/game/functions/vanilla_functions.hpp"

namespace ziz::testing {

namespace {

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
