/*
 * Answers questions about the game from its live state first and the authored data second. The
 * loaded-cell test builds on the cell lookup, and the cell listing follows the same live-first
 * rule, so a moved reference counts where it now stands. Names are read from the base form that an
 * id resolves to. The co-op sort needs no game: it takes its list by value and returns it ordered,
 * or an error.
 */
#include "ziz/game/data/queries.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/form_lookups.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/cell_index.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

std::optional<FormId> current_cell(const Game& game, FormId reference) {
  if (const sim::RefState* live = game.sim.live_ref(reference)) return live->cell;
  if (const snap::PlacedRef* placed = sim::placed_ref(*game.sim.world_data, reference)) return placed->cell();
  return std::nullopt;
}

std::string hex_id(FormId id) { return fmt::format("0x{:08X}", id); }

std::vector<FormId> references_in_cells(const Game& game, const FormSet& cells) {
  std::vector<FormId> refs;
  FormSet seen;
  for (FormId cell : cells) {
    if (auto placed = game.data.cell_placed_refs.find(cell); placed != game.data.cell_placed_refs.end())
      for (FormId ref : placed->second) {
        // A placed reference that is live elsewhere is skipped; it can still enter through the
        // live list of its present cell, if that cell was asked for.
        if (const sim::RefState* live = game.sim.live_ref(ref); live != nullptr && live->cell != cell) continue;
        // A live reference still in its authored cell can turn up in both loops; the set lets it
        // in once.
        if (seen.insert(ref).second) refs.push_back(ref);
      }
    std::vector<FormId> live;
    sim::live_refs_in_cell(game.sim, cell, live);
    for (FormId ref : live)
      if (seen.insert(ref).second) refs.push_back(ref);
  }
  return refs;
}

ScriptVarValue find_script_var(const Game& game, const InstanceOwner& owner, std::uint16_t index) {
  auto it = game.instances.find(owner);
  if (it == game.instances.end()) return ScriptVarValue::num(0);
  auto var = it->second.vars.find(index);
  if (var == it->second.vars.end()) return ScriptVarValue::num(0);
  return var->second;
}

std::int64_t player_level(const Game& game) {
  return game.player.level ? std::int64_t{*game.player.level} : std::int64_t{game.sim.player_level()};
}

bool ref_is_enabled(const Game& game, FormId ref) {
  if (const sim::RefState* live = game.sim.live_ref(ref); live != nullptr && live->deleted) return false;
  auto enabled = sim::ref_enabled(game.sim, ref);
  return enabled && *enabled;
}

std::string form_display_name(const Game& game, FormId form) {
  const FormId id = resolve_form_id(game, form).value_or(form);
  if (auto name = form_full_name(game, id)) return *std::move(name);
  if (auto it = game.data.record_types.find(id);
      it != game.data.record_types.end() && it->second == snap::Signature{'S', 'T', 'A', 'T'})
    return "<no name>";
  return {};
}

[[nodiscard]]
std::expected<std::vector<CoopPartner>, CoopSlotError> sort_coop_players(std::vector<CoopPartner> players) {
  auto in_range = [](std::uint8_t slot) { return slot >= COOP_SLOT_FIRST && slot <= COOP_SLOT_LAST; };
  // A lone partner out of range does not return here, so that the loop below reports its slot.
  if (players.empty() || (players.size() == 1 && in_range(players[0].slot))) return players;
  std::ranges::stable_sort(players, {}, &CoopPartner::slot);
  for (std::size_t i = 0; i < players.size(); ++i) {
    const std::uint8_t slot = players[i].slot;
    if (!in_range(slot)) return std::unexpected(CoopSlotError{false, slot});
    // Sorting has made duplicates neighbours. The lowest offending slot is reported: 2, 2, 5 gives
    // the duplicate 2 and never reaches 5.
    if (i > 0 && players[i - 1].slot == slot) return std::unexpected(CoopSlotError{true, slot});
  }
  return players;
}

bool in_loaded_cell(const Game& game, FormId reference) {
  const std::optional<FormId> at = current_cell(game, reference);
  return at && game.loaded_cells.contains(*at);
}

}  // namespace ziz::game
