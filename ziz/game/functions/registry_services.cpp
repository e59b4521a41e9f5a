#include "ziz/game/functions/registry_services.hpp"

#include <cstdio>
#include <cstdlib>

namespace ziz::game {

namespace {

// Written once before main, by the installer's static object, and only read
// afterwards.
constinit RegistryServices installed{};

}  // namespace

void install_registry_services(const RegistryServices& services) { installed = services; }

const RegistryServices& registry_services() {
  if (installed.upper_families == nullptr || installed.extender_opcodes == nullptr ||
      installed.call_by_opcode_names == nullptr) {
    std::fprintf(stderr,
                 "ziz: the built-in functions' registry has no services of the actors and the extender installed "
                 "(link host/registry_install.cpp into the program)\n");
    std::abort();
  }
  return installed;
}

}  // namespace ziz::game
