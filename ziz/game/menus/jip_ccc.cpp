#include "ziz/game/menus/jip_ccc.hpp"

#include <algorithm>

#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/world.hpp"

namespace ziz::game {

void set_jip_ccc_mod_index(std::span<const std::string> plugin_names, sim::World& world) {
  auto it = std::ranges::find(plugin_names, JIP_CCC_PLUGIN);
  if (it == plugin_names.end()) return;
  const std::optional<sim::FormId> global = sim::global_by_name(*world.sim, "iJIPCCCModIndex");
  if (!global) return;
  // The world refuses a global no plugin defines; the index then stays unset.
  (void)sim::set_global(world, *global, static_cast<float>(it - plugin_names.begin()));
}

}  // namespace ziz::game
