/*
 * Compares a new set of loaded cells with game.loaded_cells and acts on the two differences, the
 * cells that came in and the cells that went out. The order of steps matters: purges, detach times
 * and the snapshot of loaded actors come before game.loaded_cells is replaced, while the OnReset,
 * OnLoad and handler dispatches made here come after it. Both differences are sorted, since
 * set_difference keeps the order of its inputs, and a binary search relies on that. Reference
 * lists are gathered before any script runs on them, and deletion is tested again for each
 * reference just before its blocks run.
 */
#include "ziz/game/actors/cell_change.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "ziz/base/result.hpp"
#include "ziz/game/ai/moves.hpp"
#include "ziz/game/data/cell_refs.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/dialogue/leveled.hpp"
#include "ziz/game/rules/actor_ops.hpp"
#include "ziz/game/rules/cells.hpp"
#include "ziz/game/runs/blocks.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/zones.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// A reference without live state counts as not deleted, so one that nothing has touched yet still
// gets its blocks.
bool live_and_deleted(const Game& game, FormId ref) {
  const sim::RefState* live = game.sim.live_ref(ref);
  return live != nullptr && live->deleted;
}

}  // namespace

// Without a cell the new set is empty, so every loaded cell goes out and none comes in.
void activation_followup(Game& game, std::optional<FormId> cell) {
  FormSet cells;
  if (cell) cells.insert(*cell);
  cell_change_update(game, std::move(cells));
}

namespace {

// The OnLoad blocks and events of the references of the cells that came in.
void run_load_blocks(Game& game, const std::vector<FormId>& in) {
  const bool onload_handlers = has_event_handler(game, "onload");
  // The lists of all cells are built before the first block runs, so a script cannot change which
  // references this pass visits.
  std::vector<std::pair<std::vector<FormId>, std::vector<FormId>>> lists;
  for (FormId cell : in) {
    std::vector<FormId> main = references_in_cells(game, FormSet{cell});
    std::erase(main, PLAYER_REF);
    // A reference already found by the first lookup is not added again; otherwise its blocks would
    // run twice.
    for (FormId ref : cell_listed_references(game, cell))
      if (std::ranges::find(main, ref) == main.end()) main.push_back(ref);
    // Blocks run in ascending form id order, whichever lookup a reference came from.
    if (main.size() >= 2) std::ranges::sort(main);
    std::vector<FormId> events_only;
    // These references get the event but no script block, so they are gathered only when an
    // "onload" handler exists.
    if (onload_handlers)
      for (FormId ref : cell_references(game, cell, false))
        if (std::ranges::find(main, ref) == main.end()) events_only.push_back(ref);
    lists.emplace_back(std::move(main), std::move(events_only));
  }
  for (const auto& [main, events_only] : lists) {
    for (FormId ref : main) {
      // Tested here rather than while gathering, because the block of an earlier reference may
      // have deleted this one.
      if (live_and_deleted(game, ref)) continue;
      dispatch_block_event(game, BLOCK_ON_LOAD_EVENT, ref, BlockArg::none());
      (void)run_ref_block(game, ref, BLOCK_ON_LOAD_EVENT, BlockArg::none(), false, 0);
    }
    for (FormId ref : events_only)
      if (!live_and_deleted(game, ref)) dispatch_block_event(game, BLOCK_ON_LOAD_EVENT, ref, BlockArg::none());
  }
}

}  // namespace

// With {A, B} loaded and {B, C} passed, in is {C} and out is {A}. An unchanged set leaves both
// empty, but the loaded actors are still repicked.
void cell_change_update(Game& game, FormSet cells) {
  std::vector<FormId> in, out;
  std::ranges::set_difference(cells, game.loaded_cells, std::back_inserter(in));
  std::ranges::set_difference(game.loaded_cells, cells, std::back_inserter(out));

  // The references are collected first because erasing from purge_on_unload while looping over it
  // would invalidate the iterator. One with no current cell stays marked.
  if (!out.empty() && !game.purge_on_unload.empty()) {
    std::vector<FormId> purged;
    for (FormId ref : game.purge_on_unload)
      if (const std::optional<FormId> cell = current_cell(game, ref); cell && std::ranges::binary_search(out, *cell))
        purged.push_back(ref);
    for (FormId ref : purged) {
      game.purge_on_unload.erase(ref);
      ziz::ignore(sim::set_deleted(game.sim, ref, true),
                  "a temporary reference already gone from the world needs no purge");
    }
  }

  for (FormId cell : out)
    if (auto clock = sim::clock_globals(game.sim)) game.sim.detached_cells.insert_or_assign(cell, clock->days_passed);

  // Only found here; their OnReset blocks wait until the new set is in place.
  const std::vector<FormId> reset = reset_due_cells(game, in);
  std::vector<FormId> first_visits;
  // insert reports true only for a cell not yet in visited_cells, so coming back to a cell does
  // not announce it again.
  for (FormId cell : in)
    if (game.forms.visited_cells.insert(cell).second) first_visits.push_back(cell);
  // Actors coming into or leaving the loaded world are told only when a
  // handler asks for it.
  std::optional<std::set<FormId>> actors_before;
  // Must precede the change of loaded_cells, or the actors before and after would be the same.
  if (has_johnny_handler(game, JG_PROCESS_LEVEL_CHANGE)) actors_before = loaded_actors(game);

  // Clamped before narrowing: 65536 would otherwise wrap to 0, and here becomes 65535.
  const auto level = static_cast<std::uint16_t>(std::clamp<std::int64_t>(player_level(game), 1, 65535));
  const snap::WorldData& wd = *game.sim.world_data;
  for (FormId cell : in) {
    game.sim.zone_levels_follow_player = game.tweaks.bNoLockEncounterZoneLevels;
    std::vector<FormId> zones;
    if (auto zone = sim::zone_of(game.sim, cell)) zones.push_back(*zone);
    auto refs = wd.cell_refs.find(cell);
    if (refs != wd.cell_refs.end()) {
      for (FormId ref : refs->second) {
        if (std::optional<FormId> zone = sim::ref_own_zone(game.sim, ref)) zones.push_back(*zone);
      }
    }
    // Every zone gathered for the cell is handled before the first of its references is presented.
    for (FormId zone : zones) (void)sim::fix_zone_level(game.sim, zone, level);
    if (refs != wd.cell_refs.end())
      for (FormId ref : refs->second) present_placed_ref(game, ref, level, 0);
  }
  // cells is moved from here on; the code below works from in, reset and first_visits.
  game.loaded_cells = std::move(cells);

  for (FormId cell : reset) {
    std::vector<FormId> refs;
    if (auto placed = game.data.cell_placed_refs.find(cell); placed != game.data.cell_placed_refs.end())
      refs = placed->second;
    const std::vector<FormId> listed = cell_listed_references(game, cell);
    refs.insert(refs.end(), listed.begin(), listed.end());
    // A reference may be both placed and listed; sorting and removing repeats gives it a single
    // OnReset.
    std::ranges::sort(refs);
    refs.erase(std::ranges::unique(refs).begin(), refs.end());
    for (FormId ref : refs) {
      if (live_and_deleted(game, ref)) continue;
      // A disabled reference, or one whose state cannot be told, gets no OnReset. OnLoad has no
      // such test and runs for disabled references too.
      if (auto enabled = sim::ref_enabled(game.sim, ref); !enabled || !*enabled) continue;
      dispatch_block_event(game, BLOCK_ON_RESET, ref, BlockArg::ref(ref));
      (void)run_ref_block(game, ref, BLOCK_ON_RESET, BlockArg::ref(ref), false, 0);
    }
  }

  repick_loaded_actors(game);
  if (!game.suppress_load_blocks) run_load_blocks(game, in);

  for (FormId cell : first_visits) {
    const ScriptValue values[] = {ScriptValue::ref(cell)};
    dispatch_jg_event(game, JG_SEEN_DATA, values, {values[0]});
  }
  // Without the earlier snapshot there is nothing to compare, even if a block has registered a
  // handler in the meantime.
  if (!actors_before) return;
  const std::set<FormId> actors_after = loaded_actors(game);
  // A newcomer goes from level 3 (not processed) to 0; a leaver the other way.
  const auto tell = [&](const std::set<FormId>& from, const std::set<FormId>& without, double old_level,
                        double new_level) {
    std::vector<FormId> changed;
    std::ranges::set_difference(from, without, std::back_inserter(changed));
    for (FormId actor : changed) {
      // Handlers can filter on the actor and the new level; the old level reaches them only as an
      // argument.
      const ScriptValue filters[] = {ScriptValue::ref(actor), ScriptValue::num(new_level)};
      dispatch_jg_event(game, JG_PROCESS_LEVEL_CHANGE, filters,
                        {ScriptValue::ref(actor), ScriptValue::num(old_level), ScriptValue::num(new_level)});
    }
  };
  tell(actors_after, *actors_before, 3, 0);
  tell(*actors_before, actors_after, 0, 3);
}

}  // namespace ziz::game
