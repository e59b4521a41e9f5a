/*
 * Works out which cells are attached around the player and resets the ones that come back into
 * that set. attach_cells_around builds the set, process_attached_cells compares it with
 * game.processed_cells and stamps the cells that dropped out with the current day, and
 * respawn_walk decides from that stamp, the no-reset flag and pending requests what happens to
 * those that joined. The stamps live in the simulation's detached_cells, so a cell without one
 * cannot become due by time.
 */
#include "ziz/game/rules/cells.hpp"

#include <algorithm>
#include <iterator>

#include "ziz/base/result.hpp"
#include "ziz/game/rules/actor_ops.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/rules/npc_weapon_mods.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/cell_index.hpp"
#include "ziz/sim/world/clock.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/outfits.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/zones.hpp"

namespace ziz::game {

namespace {

constexpr std::int32_t ATTACH_REACH = 2;  // cells on each side of the player's

const snap::WorldData& world_data(const Game& game) { return *game.sim.world_data; }

std::optional<FormId> worldspace_of(const Game& game, FormId cell) {
  return sim::cell_worldspace(world_data(game), cell);
}

// The cell's no-reset flag: its zone's record with the world's respawn
// switch and the game's override applied; a cell without a zone resets.
bool never_resets(const Game& game, FormId cell) {
  const std::optional<FormId> zone = sim::zone_of(game.sim, cell);
  const std::optional<snap::EncounterZone> record = zone ? encounter_zone_record(game, *zone) : std::nullopt;
  return record && record->never_resets;
}

double respawn_hours(const Game& game) { return sim::respawn_hours(game.sim); }

// Clamping in 64 bits before the cast keeps a level of 0 or below from wrapping: it becomes 1, and
// 70000 becomes 65535.
std::uint32_t clamped_player_level(const Game& game) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(player_level(game), 1, 65535));
}

// The dead actors of the cell whose base respawns, in placed order.
std::vector<FormId> respawning_actors(const Game& game, FormId cell) {
  std::vector<FormId> actors;
  const snap::WorldData& wd = world_data(game);
  auto refs = wd.cell_refs.find(cell);
  if (refs == wd.cell_refs.end()) return actors;
  for (FormId ref : refs->second) {
    const snap::PlacedRef* placed = wd.placed_ref(ref);
    if (placed == nullptr || !placed->is_actor()) continue;
    const ActorEntry* entry = actor_entry(game, ref);
    if (entry == nullptr || !entry->dead) continue;
    const std::optional<FormId> base = resolve_form_id(game, ref);
    if (!base) continue;
    // The flag comes from whichever base supplies the actor's base data, which may be a template
    // instead of its own base.
    const TemplateAnswer source = template_source(game, *base, ref, TemplateAspect::BaseData);
    if (source.base == 0 || (actor_base_flags(game, source.base) & ACBS_RESPAWN) == 0) continue;
    actors.push_back(ref);
  }
  return actors;
}

// Starts the actor's life over: its entry, dead flag included, is erased, it returns to its placed
// position and its stored level is dropped before it is presented again. The script is read before
// the erase and again after the leveled pick, so that a change of script can be seen.
void respawn_actor(Game& game, FormId actor) {
  const std::optional<FormId> old_script = reference_script(game, actor);
  touch_actor(game, actor);
  game.extra.erase(actor);
  if (const snap::PlacedRef* placed = world_data(game).placed_ref(actor))
    if (auto live = sim::ref_mut(game.sim, actor)) {
      (*live)->pos = placed->pos;
      (*live)->rot = placed->rot;
    }
  game.sim.zone_levels_follow_player = game.tweaks.bNoLockEncounterZoneLevels;
  game.sim.ref_levels.erase(actor);
  present_placed_ref(game, actor, clamped_player_level(game), 1);
  ziz::ignore(sim::move_ref(game.sim, actor), "an actor the world does not hold stays where it is");
  (void)actor_leveled_pick(game, actor);
  const std::optional<FormId> new_script = reference_script(game, actor);
  const InstanceOwner owner = InstanceOwner::ref(actor);
  // The script instance survives when the actor runs the same script as before; a suspended block
  // stays only if it belongs to the script the actor runs now.
  if (old_script != new_script) game.instances.erase(owner);
  if (auto it = game.suspended_blocks.find(owner);
      it != game.suspended_blocks.end() && (!new_script || it->second.script != *new_script))
    game.suspended_blocks.erase(it);
  game.respawned_actors.insert(actor);
}

void respawn_fully(Game& game, FormId cell, std::vector<FormId> reset, double hours) {
  // Collected before the loop, because respawn_actor erases the dead flag that selects these
  // actors and the reset record needs the list afterwards.
  const std::vector<FormId> actors = respawning_actors(game, cell);
  for (FormId actor : actors) respawn_actor(game, actor);
  game.cell_resets.push_back(CellReset{actors, std::move(reset), hours, cell});
}

}  // namespace

FormSet attached_cells_of(const Game& game, FormId cell) {
  // Starting from the cell itself means an interior, a worldspace without a grid or a cell missing
  // from its grid gives a set of one.
  FormSet cells{cell};
  const std::optional<FormId> worldspace = worldspace_of(game, cell);
  if (!worldspace) return cells;
  auto grid = world_data(game).cell_grid.find(*worldspace);
  if (grid == world_data(game).cell_grid.end()) return cells;
  auto own = std::ranges::find_if(grid->second, [&](const auto& entry) { return entry.second == cell; });
  if (own == grid->second.end()) return cells;
  const auto [x, y] = own->first;
  // A plugin may place a cell at the end of the coordinates: the block stops
  // there rather than wrapping to the other end.
  auto within = [](std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
  for (std::int64_t dx = -ATTACH_REACH; dx <= ATTACH_REACH; ++dx)
    for (std::int64_t dy = -ATTACH_REACH; dy <= ATTACH_REACH; ++dy) {
      // The sums are 64-bit: at x = 2147483647 a dx of 2 gives 2147483649, which is then skipped,
      // where a 32-bit sum would overflow.
      const std::int64_t gx = x + dx, gy = y + dy;
      if (!within(gx) || !within(gy)) continue;
      const std::pair<std::int32_t, std::int32_t> at_xy{static_cast<std::int32_t>(gx), static_cast<std::int32_t>(gy)};
      if (auto at = grid->second.find(at_xy); at != grid->second.end()) cells.insert(at->second);
    }
  return cells;
}

void attach_cells_around(Game& game, std::optional<FormId> cell) {
  if (!cell) return;
  // With anchors, processed_cells also holds the blocks around them, so only attached_cells tells
  // where the player was. This refers to a set that is replaced further down, so it must be used
  // before that.
  const FormSet& previous = game.anchor_cells.empty() ? game.processed_cells : game.attached_cells;
  const std::optional<FormId> worldspace = worldspace_of(game, *cell);
  // An empty previous set is a first arrival, not a way out of an interior.
  const bool from_interior = !previous.empty() && std::ranges::none_of(previous, [&](FormId c) {
    return worldspace_of(game, c).has_value();
  });
  if (from_interior && worldspace && !game.player.fast_travel.keep) game.player.fast_travel.travel_disabled = false;

  if (worldspace) {
    game.current_worldspace = worldspace;
  } else if (!game.current_worldspace) {
    // Reached in an interior with no worldspace known yet; processed_cells still holds the cells
    // of the previous arrival here.
    for (FormId c : game.processed_cells)
      if (const std::optional<FormId> w = worldspace_of(game, c)) {
        game.current_worldspace = w;
        break;
      }
  }
  game.attached_cells = attached_cells_of(game, *cell);
  FormSet handed = game.attached_cells;
  // Anchor blocks are processed along with the player's but do not enter attached_cells.
  for (FormId anchor : game.anchor_cells) handed.merge(attached_cells_of(game, anchor));
  (void)process_attached_cells(game, handed);
}

std::vector<FormId> process_attached_cells(Game& game, const FormSet& cells) {
  std::vector<FormId> left, joined;
  // set_difference needs both sets in ascending order. Going from {A, B} to {B, C}, A has left and
  // C has joined, while B is not walked.
  std::ranges::set_difference(game.processed_cells, cells, std::back_inserter(left));
  std::ranges::set_difference(cells, game.processed_cells, std::back_inserter(joined));
  if (!left.empty())
    if (auto clock = sim::clock_globals(game.sim))
      for (FormId cell : left) game.sim.detached_cells.insert_or_assign(cell, clock->days_passed);
  std::vector<FormId> reset = respawn_walk(game, joined);
  game.processed_cells = cells;
  return reset;
}

std::vector<FormId> respawn_walk(Game& game, std::span<const FormId> cells) {
  std::vector<FormId> produced;
  for (FormId cell : cells) {
    // Both requests are consumed whichever branch is taken below, so one made for a cell that is
    // due anyway does not reset it again later.
    const bool requested = game.cells_to_reset.erase(cell) != 0;
    const bool forced = game.forced_respawn_cells.erase(cell) != 0;

    // Taken before the world's reset calls, since the detach time may be gone after them; empty
    // without a detach time or a clock.
    std::optional<double> hours;
    if (auto left = game.sim.detached_cells.find(cell); left != game.sim.detached_cells.end())
      if (auto clock = sim::clock_globals(game.sim))
        hours = (static_cast<double>(clock->days_passed) - static_cast<double>(left->second)) * 24.0;
    const bool may_reset = !never_resets(game, cell);
    std::vector<FormId> world_reset = sim::respawn_cell_if_due(game.sim, cell, !may_reset).value_or(std::vector<FormId>{});

    // Elapsed hours are derived from day counts and carry rounding, which the 0.001 absorbs: with
    // a wait of 72, 71.9995 hours are enough and 71.99 are not. A due cell takes this branch even
    // if it was also forced or requested.
    if (hours && *hours + 0.001 >= respawn_hours(game) && may_reset) {
      respawn_fully(game, cell, std::move(world_reset), *hours);
    } else if (forced) {
      // A forced respawn ignores the elapsed time and the no-reset flag. The world's reset is an
      // argument, so it runs before the dead actors are brought back.
      respawn_fully(game, cell, sim::reset_cell(game.sim, cell), hours.value_or(0));
    } else if (requested) {
      // A plain request resets the cell in the world but respawns no actors, hence the empty list.
      game.cell_resets.push_back(CellReset{{}, sim::reset_cell(game.sim, cell), hours.value_or(0), cell});
    } else {
      continue;
    }
    produced.push_back(cell);
  }
  return produced;
}

// Goes by elapsed time alone: it reads neither the no-reset flag nor the requests, respawns no
// actors and adds nothing to cell_resets. Without a clock nothing is due.
std::vector<FormId> reset_due_cells(Game& game, std::span<const FormId> cells) {
  std::vector<FormId> reset;
  const auto clock = sim::clock_globals(game.sim);
  if (!clock) return reset;
  for (FormId cell : cells) {
    auto left = game.sim.detached_cells.find(cell);
    if (left == game.sim.detached_cells.end()) continue;
    const double hours = (static_cast<double>(clock->days_passed) - static_cast<double>(left->second)) * 24.0;
    if (hours + 0.001 < respawn_hours(game)) continue;
    (void)sim::reset_cell(game.sim, cell);
    reset.push_back(cell);
  }
  return reset;
}

bool cell_never_resets(const Game& game, FormId cell) { return never_resets(game, cell); }
double cell_respawn_hours(const Game& game) { return respawn_hours(game); }

std::vector<FormId> cell_references(const Game& game, FormId cell, bool include_deleted) {
  std::vector<FormId> out;
  if (auto placed = game.sim.world_data->cell_refs.find(cell); placed != game.sim.world_data->cell_refs.end())
    for (FormId ref : placed->second) {
      const sim::RefState* live = game.sim.live_ref(ref);
      if (live == nullptr || live->cell == cell) out.push_back(ref);
    }
  sim::live_refs_in_cell(game.sim, cell, out);
  std::erase_if(out, [&](FormId ref) {
    const sim::RefState* live = game.sim.live_ref(ref);
    return !include_deleted && live != nullptr && live->deleted;
  });
  // A placed reference with live state in this cell can come from both sources; unique drops only
  // adjacent repeats, so the sort must come first.
  std::ranges::sort(out);
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace ziz::game
