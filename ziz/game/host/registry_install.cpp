// Hands the built-in functions' registry the actors' families and the
// extender's commands by opcode before main, so that a program's first
// script call finds them. Compiled into every program that links the game
// library, as an archive member that nothing references is never linked.

#include "ziz/game/actors/function_families.hpp"
#include "ziz/game/extender/commands_by_opcode.hpp"
#include "ziz/game/functions/registry_services.hpp"

namespace ziz::game {
namespace {

const struct RegistryInstall {
  RegistryInstall() {
    install_registry_services({
        .upper_families = actor_function_families,
        .extender_opcodes = module_command_opcodes,
        .call_by_opcode_names = call_by_opcode_names,
    });
  }
} registry_install;

}  // namespace
}  // namespace ziz::game
