#pragma once
// Parsed menu XML built into tiles, traits and templates below a tile.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ziz/ui/tree.hpp"

namespace ziz::ui {

// Prefab includes nest at most this deep below the caller's own elements.
inline constexpr std::uint32_t MAX_INCLUDE_DEPTH = 15;
// One build follows at most this many includes and reads at most this many
// bytes through them: a prefab that includes itself more than once would
// otherwise multiply the work at every level of nesting.
inline constexpr std::size_t MAX_INCLUDES_PER_BUILD = 4096;
inline constexpr std::size_t MAX_INCLUDED_BYTES_PER_BUILD = std::size_t{16} << 20;

// Expects `parent` to be a loaded tile.
void build_elements(Ui& ui, UiHost& host, TileId parent, std::span<const XmlNode> nodes,
                    std::uint32_t depth);

}  // namespace ziz::ui
