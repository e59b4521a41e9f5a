#pragma once
// The load order: the game's ten plugins (only FalloutNV.esm required) and the
// mods of a mod profile.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kzr/cooker/text.hpp"

namespace kzr::cooker {

inline constexpr std::array<std::string_view, 10> LOAD_ORDER = {
    "FalloutNV.esm",         "DeadMoney.esm",   "HonestHearts.esm", "OldWorldBlues.esm",
    "LonesomeRoad.esm",      "GunRunnersArsenal.esm", "ClassicPack.esm", "MercenaryPack.esm",
    "TribalPack.esm",        "CaravanPack.esm",
};

struct BasePlugins {
  std::vector<std::string> present;
  std::vector<std::string> missing;
};
BasePlugins base_plugins(const std::filesystem::path& data);

// 1 to 24 ASCII letters, digits, "-" or "_": it becomes a folder on the Vita.
std::optional<std::string> profile_name(std::string_view name);

// The mods of `--mods`, masters first, each checked; the error is the
// message that ends the run.
Result<std::vector<std::string>> mod_list(const std::filesystem::path& data,
                                          const std::vector<std::string>& base,
                                          std::string_view text);

// The MAST names of a plugin's header, in order.
Result<std::vector<std::string>> plugin_masters(const std::filesystem::path& plugin);

}  // namespace kzr::cooker
