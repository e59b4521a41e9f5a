/*
 * Works out the current state of map markers and radios by laying script changes over the placed
 * records, which are never written to. Marker flags and explicit bits live in the game, while type
 * and radio changes sit in the MapMarkerEdits module. Readers look for a change first and fall
 * back to the placed value; setters start from what the readers return, so successive changes add
 * up. Whether a marker can be travelled to also depends on the player's found, shown and travel
 * sets.
 */
#include "ziz/game/actors/map_markers.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ziz/base/numeric.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

MapMarkerEdits& map_marker_edits(Game& game) { return game.modules.get<MapMarkerEdits>(); }

const MapMarkerEdits& map_marker_edits(const Game& game) { return game.modules.get_or_empty<MapMarkerEdits>(); }

namespace {

// Points into the world data, so the result is borrowed; null covers both a missing record and one
// without marker data.
const snap::MapMarkerData* placed_marker(const Game& game, FormId reference) {
  const snap::PlacedRef* placed = game.sim.world_data->placed_ref(reference);
  return placed != nullptr && placed->extras->map_marker ? &*placed->extras->map_marker : nullptr;
}

}  // namespace

std::optional<std::uint8_t> map_marker_flags(const Game& game, FormId reference) {
  // The placed record is required first, so an override stored for a reference that is no marker
  // is ignored.
  if (placed_marker(game, reference) == nullptr) return std::nullopt;
  if (auto it = game.marker_flag_overrides.find(reference); it != game.marker_flag_overrides.end()) return it->second;
  return placed_marker(game, reference)->flags;
}

std::optional<std::uint8_t> map_marker_type(const Game& game, FormId reference) {
  const snap::MapMarkerData* placed = placed_marker(game, reference);
  if (placed == nullptr) return std::nullopt;
  const auto& types = map_marker_edits(game).marker_type_overrides;
  if (auto it = types.find(reference); it != types.end()) return it->second;
  return placed->kind;
}

// The order decides. A travel bit set by a script is final in both directions, then being found is
// enough, then the placed flags. What remains must be shown, singly or with all, before the travel
// set or the travel option counts.
bool map_marker_can_travel(const Game& game, FormId reference) {
  const snap::MapMarkerData* placed = placed_marker(game, reference);
  if (placed == nullptr) return false;
  const std::uint8_t flags = *map_marker_flags(game, reference);
  if (auto it = game.marker_explicit_bits.find(reference);
      it != game.marker_explicit_bits.end() && (it->second & MARKER_TRAVEL) != 0)
    return (flags & MARKER_TRAVEL) != 0;
  if (game.player.found_markers.contains(reference)) return true;
  // Reads the placed flags, not the effective ones: a marker placed with 3 stays a target after a
  // script clears only its visible bit, because that leaves the travel bit without an explicit
  // mark.
  if ((placed->flags & (MARKER_VISIBLE | MARKER_TRAVEL)) == (MARKER_VISIBLE | MARKER_TRAVEL)) return true;
  const std::optional<MarkerOptions>& all = game.player.all_markers;
  // A marker shown singly skips these two tests, so the hidden flag does not stop it.
  if (!game.player.map_markers.contains(reference)) {
    if (!all || !all->shown) return false;
    if ((flags & MARKER_HIDDEN) != 0 && all->skip_hidden) return false;
  }
  if (game.player.travel_markers.contains(reference)) return true;
  return all && all->shown && all->travel;
}

void clear_marker_explicit_bits(Game& game, FormId reference, std::uint8_t bits) {
  auto it = game.marker_explicit_bits.find(reference);
  if (it == game.marker_explicit_bits.end()) return;
  it->second = static_cast<std::uint8_t>(it->second & ~bits);
  // An entry of 0 would mean the same as none, so it is removed to keep the map to markers with
  // explicit bits.
  if (it->second == 0) game.marker_explicit_bits.erase(it);
}

void set_marker_bit(Game& game, FormId reference, std::uint8_t bit, bool on) {
  const std::optional<std::uint8_t> flags = map_marker_flags(game, reference);
  if (!flags) return;
  // Starts from the effective flags, so earlier changes are kept: placed at 1, travel on gives 3,
  // and visible off then gives 2, with both bits marked explicit.
  game.marker_flag_overrides.insert_or_assign(reference,
                                              static_cast<std::uint8_t>(on ? *flags | bit : *flags & ~bit));
  game.marker_explicit_bits[reference] |= bit;
  // The shown set is consulted before the explicit bits when visibility is asked for, so a marker
  // left in it would still be visible. Switching a bit on adds the marker to neither set.
  if (!on && bit == MARKER_VISIBLE) game.player.map_markers.erase(reference);
  if (!on && bit == MARKER_TRAVEL) game.player.travel_markers.erase(reference);
}

std::optional<snap::RefRadio> radio_data_of(const Game& game, FormId reference) {
  const auto& radios = map_marker_edits(game).radio_overrides;
  // A script's data replaces the placed data whole; fields are not merged here, as set_radio_value
  // has already copied them.
  if (auto it = radios.find(reference); it != radios.end()) return it->second;
  const snap::PlacedRef* placed = game.sim.world_data->placed_ref(reference);
  if (placed == nullptr || !placed->extras->radio) return std::nullopt;
  return *placed->extras->radio;
}

void set_radio_value(Game& game, FormId reference, std::string_view command, double value,
                     std::optional<FormId> form) {
  std::optional<snap::RefRadio> radio = radio_data_of(game, reference);
  if (!radio) return;
  // Radius and static must be finite and not negative; NaN and infinity are refused here, before
  // the clamped value is used.
  const bool usable = std::isfinite(value) && value >= 0;
  // A value past single precision is held to its largest finite number.
  const float stored = static_cast<float>(std::min(value, double{std::numeric_limits<float>::max()}));
  if (command == "setradioradius" && usable) radio->radius = stored;
  if (command == "setradiostatic" && usable) radio->static_level = stored;
  // No form is a valid argument and clears the position reference.
  if (command == "setradioposref") radio->pos_ref = form;
  // The fraction is dropped before the range test, so 4.9 passes as 4 and 5 is refused; -0.5
  // passes as well, since it truncates to zero.
  if (command == "setradiobroadcasttype" && std::isfinite(value) && std::trunc(value) >= 0 && std::trunc(value) <= 4)
    radio->broadcast_type = saturate_cast<std::uint32_t>(value);
  map_marker_edits(game).radio_overrides.insert_or_assign(reference, *radio);
}

}  // namespace ziz::game
