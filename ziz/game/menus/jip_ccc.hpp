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

// Sets the global "iJIPCCCModIndex" to the plugin's load-order position when
// the plugin is loaded and the world has the global; nothing otherwise.
void set_jip_ccc_mod_index(std::span<const std::string> plugin_names, sim::World& world);

}  // namespace ziz::game
