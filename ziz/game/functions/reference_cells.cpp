/*
 * Answers where a reference is by finding its current cell and then comparing that cell, its
 * worldspace or its zone with the argument. A reference without a cell gets a no from each of
 * these questions, including whether it is in an interior. GetInCell is looser than the rest: it
 * also matches cells by editor id and may count co-op guests as the player. The loaded-cell
 * helpers at the end serve other code and are not bound to opcodes.
 */
#include "ziz/game/functions/reference_cells.hpp"

#include <algorithm>

#include <array>

#include "ziz/base/ascii.hpp"
#include "ziz/game/ai/moves.hpp"
#include "ziz/game/data/coop_player_scripts.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/records.hpp"
#include "ziz/sim/world/zones.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

// Empty for a cell with no worldspace entry, which is_in_interior takes to mean an interior.
std::optional<FormId> worldspace_of(const Game& game, FormId cell) {
  const auto& exteriors = game.sim.world_data->cell_worldspaces;
  auto it = exteriors.find(cell);
  if (it == exteriors.end()) return std::nullopt;
  return it->second;
}

}  // namespace

CallResult get_in_cell(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const FormId cell = ZIZ_TRY(arg_form(args, 0));
  // For co-op scripts the player is in the cell when any of the players is.
  if (receiver == PLAYER_REF && coop_guests_count_as_player(game, call)) {
    // The host's player is tested first; the guests are searched only when that fails.
    if (ref_in_cell(game, PLAYER_REF, cell)) return CallValue::num(1);
    return CallValue::yes_no(std::ranges::any_of(
        game.coop_players, [&](const auto& guest) { return ref_in_cell(game, guest.first, cell); }));
  }
  return CallValue::yes_no(ref_in_cell(game, receiver, cell));
}

namespace {

CallResult get_in_same_cell(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const FormId other = ZIZ_TRY(arg_form(args, 0));
  const std::optional<FormId> mine = current_cell(game, receiver);
  // Two empty cells would compare equal, so without the first test two references that are nowhere
  // would count as being together.
  return CallValue::yes_no(mine && mine == current_cell(game, other));
}

CallResult get_in_worldspace(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const FormId worldspace = ZIZ_TRY(arg_form(args, 0));
  const std::optional<FormId> cell = current_cell(game, receiver);
  // An interior gives an empty worldspace, which equals no form id, so the answer is no.
  return CallValue::yes_no(cell && worldspace_of(game, *cell) == worldspace);
}

CallResult get_in_zone(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const FormId zone = ZIZ_TRY(arg_form(args, 0));
  const std::optional<FormId> cell = current_cell(game, receiver);
  return CallValue::yes_no(cell && sim::zone_of(game.sim, *cell) == zone);
}

CallResult is_in_interior(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const std::optional<FormId> cell = current_cell(game, receiver);
  return CallValue::yes_no(cell && !worldspace_of(game, *cell));
}

constexpr std::array BINDINGS{
    FunctionBinding{0x1043, get_in_cell},       FunctionBinding{0x1020, get_in_same_cell},
    FunctionBinding{0x1136, get_in_worldspace}, FunctionBinding{0x11be, get_in_zone},
    FunctionBinding{0x112c, is_in_interior},
};

}  // namespace

// Needs both a script's own reference and at least one guest; with either missing, no script is
// looked up.
bool coop_guests_count_as_player(Game& game, const ScriptCall& call) {
  if (!call.self_ref || game.coop_players.empty()) return false;
  const std::optional<FormId> script = reference_script(game, *call.self_ref);
  return script && coop_player_scripts(game).contains(*script);
}

// Tries the exact cell first, then the names. Asking for "GOODSPRINGS" is true in
// "GoodspringsNorth", but not the other way round. An empty name matches each cell that has an
// editor id, while a cell without one can match only by its form id.
bool ref_in_cell(const Game& game, FormId reference, FormId cell) {
  const std::optional<FormId> at = current_cell(game, reference);
  if (!at) return false;
  if (*at == cell) return true;
  const auto given = game.data.editor_ids.find(cell);
  const auto current = game.data.editor_ids.find(*at);
  if (given == game.data.editor_ids.end() || current == game.data.editor_ids.end()) return false;
  return istarts_with(current->second, given->second);
}

bool recent_ref_in_loaded_cell(const Game& game, FormId reference) {
  auto it = game.timed_refs.find(reference);
  // Exactly one second still counts. Written as a negated test, it also turns away a NaN
  // difference.
  if (it == game.timed_refs.end() || !(game.time - it->second <= 1.0)) return false;
  return ref_is_enabled(game, reference) && in_loaded_cell(game, reference);
}

FunctionFamily reference_cell_functions() { return BINDINGS; }

std::set<FormId> loaded_actor_refs(const Game& game) {
  std::set<FormId> refs = loaded_actors(game);
  // A placed actor whose live record stands in a loaded cell counts however
  // it came there, moved by a script or not.
  const snap::WorldData* world = game.sim.world_data;
  for (const auto& [id, state] : game.sim.live_refs) {
    // Only placed references with a known, loaded cell go on; ids from DYNAMIC_FIRST up are left
    // to loaded_actors. Being a set, the result holds an actor found both ways once.
    if (id >= sim::DYNAMIC_FIRST || state.deleted || !state.cell || !game.loaded_cells.contains(*state.cell)) continue;
    // Without world data no record is found, and the result is what loaded_actors gave.
    const snap::PlacedRef* placed = world != nullptr ? world->placed_ref(id) : nullptr;
    if (placed != nullptr && placed->is_actor()) refs.insert(id);
  }
  return refs;
}

}  // namespace ziz::game
