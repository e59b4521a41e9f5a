#pragma once
// Where a reference is, in words: the location name of a reference, the
// map name of a cell's region, the phrase of the companion commands
// ("inside ...", "around ...", "near ..."), and the names of map markers.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "ziz/snap/flat_map.hpp"
#include "ziz/snap/gamedata/tables.hpp"

namespace ziz::snap {
struct GameData;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The map-marker names of the game data, the fallback of the names
// scripts give markers.
const snap::FormTable<std::string>& data_marker_names(const snap::GameData& data);

// A name scripts gave the marker, or one the game data holds.
bool marker_has_name(const snap::GameData& data, const HashMap<FormId, std::string>& names, FormId marker);

// A script's map name of the region (an empty one too), else the region
// record's; none without either.
std::optional<std::string> region_map_name(const Game& game, FormId region);

// The first region of the cell whose map name (a script's, else the
// region record's) is not empty.
std::optional<std::string> cell_region_name(const Game& game, FormId cell);

// An interior's name; else the map name of one of its regions; else its
// worldspace's name. Empty without a cell or a name.
std::string location_name_of(const Game& game, FormId reference);

// "inside <name>", "around <region>", "near <nearest named map marker of
// the worldspace>", else "somewhere unknown".
std::string location_name(const Game& game, FormId reference);

}  // namespace ziz::game
