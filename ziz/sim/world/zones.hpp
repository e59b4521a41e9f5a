#pragma once
// Encounter zones of references, cells and worldspaces, fixed zone levels,
// and the level of a reference.

#include <cstdint>
#include <optional>

#include "ziz/sim/world/world.hpp"

namespace ziz::sim {

// A reference's own zone: the world's override when it has an entry (which
// may name none), else the placed reference's.
std::optional<FormId> ref_own_zone(const World& w, FormId ref);
// The own zone, else the zone of the placed reference's cell.
std::optional<FormId> ref_zone(const World& w, FormId ref);
std::optional<FormId> zone_of(const World& w, FormId cell);
std::optional<FormId> worldspace_zone(const World& w, FormId worldspace);
// The zone with the world's overrides applied (its respawn switch, minimum
// level and player matching); none for a form that is not a zone.
std::optional<snap::EncounterZone> encounter_zone(const World& w, FormId zone);
std::optional<std::uint16_t> recorded_zone_level(const World& w, FormId zone);
// The level the zone's data gives a player of `player_level`: the zone's
// minimum unless the zone matches a player below it; at least 1.
std::uint16_t zone_level_from_data(const World& w, FormId zone, std::uint16_t player_level);
std::optional<std::uint16_t> fix_zone_level(World& w, FormId zone, std::uint16_t player_level);
RefLevel ref_level(const World& w, FormId ref, std::uint16_t player_level,
                   bool use_fixed_zone_levels);
// `ref_level` as every world operation asks it: the current player level, fixed
// zone levels unless they follow the player.
RefLevel ref_level_now(const World& w, FormId ref);
void set_zone_min_level(World& w, FormId zone, std::int8_t minimum);
void set_zone_match_pc(World& w, FormId zone, bool value);

}  // namespace ziz::sim
