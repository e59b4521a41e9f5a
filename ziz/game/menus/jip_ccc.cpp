/*
 * Finds the companion plugin in the list of plugin names and stores its position in a global of
 * the world, giving up with false at the first step that fails.
 */
#include "ziz/game/menus/jip_ccc.hpp"

#include <algorithm>

#include "ziz/base/ascii.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/world.hpp"

namespace ziz::game {

bool set_jip_ccc_mod_index(std::span<const std::string> plugin_names, sim::World& world) {
  // Positions count from zero, so a plugin listed third stores 2.
  auto it = std::ranges::find_if(plugin_names, [](const std::string& n) { return iequals(n, JIP_CCC_PLUGIN); });
  if (it == plugin_names.end()) return false;
  const std::optional<sim::FormId> global = sim::global_by_name(*world.sim, "iJIPCCCModIndex");
  if (!global) return false;
  // The world refuses a global no plugin defines.
  return sim::set_global(world, *global, static_cast<float>(it - plugin_names.begin())).has_value();
}

}  // namespace ziz::game
