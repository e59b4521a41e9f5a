#pragma once
// The companion-control plugin's index global.

#include <span>
#include <string>
#include <string_view>

namespace ziz::sim {
struct World;
}

namespace ziz::game {

inline constexpr std::string_view JIP_CCC_PLUGIN = "JIP Companions Command & Control.esp";

// Sets the global "iJIPCCCModIndex" to the load-order position of the first
// plugin named like the companion plugin (ASCII case ignored); false when no
// plugin is, the global is missing or the world refuses the value.
bool set_jip_ccc_mod_index(std::span<const std::string> plugin_names, sim::World& world);

}  // namespace ziz::game
