#include "ziz/game/extender/dispatch.hpp"

#include <cstdint>

#include "ziz/game/extender/ini_setting_commands.hpp"
#include "ziz/game/host/extender_builtins.hpp"

namespace ziz::game {

namespace {

using CommandModule = script::CommandResult (*)(Game&, const CommandContext&, std::string_view, bool, FormId,
                                                const std::vector<script::ScriptValue>&);

// A module with its position in the extender's table; the modules are asked
// in that order and the first answer other than not-mine is the command's.
struct ModuleEntry {
  std::uint8_t entry;
  CommandModule call;
};

// Only the modules the game library has so far.
constexpr ModuleEntry COMMAND_MODULES[] = {
    {62, extender_builtin_call},
    {87, ini_setting_module},
};

}  // namespace

script::CommandResult call_function_by_name(Game& game, const CommandContext& context, std::string_view name,
                                            bool explicit_receiver, FormId receiver,
                                            std::vector<script::ScriptValue> args) {
  for (const ModuleEntry& module : COMMAND_MODULES) {
    script::CommandResult r = module.call(game, context, name, explicit_receiver, receiver, args);
    if (!std::holds_alternative<script::CommandResult::NotMine>(r.v)) return r;
  }
  return script::CommandResult{script::CommandResult::NotMine{}};
}

// No command module registers a name yet, so no opcode has any.
const std::vector<std::string>& global_table_lookup(std::uint16_t) {
  static const std::vector<std::string> none;
  return none;
}

}  // namespace ziz::game
