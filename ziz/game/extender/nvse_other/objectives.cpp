// The active quest's current objective, and the doors that lead from the
// player's place to each of its targets.

#include <array>
#include <map>
#include <optional>
#include <vector>

#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/nvse_other/nvse_other_commands.hpp"
#include "ziz/game/extender/nvse_other/other_call.hpp"
#include "ziz/game/functions/console/support.hpp"
#include "ziz/game/rules/quest_ops.hpp"
#include "ziz/game/state/door_routes.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/teleport_paths.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

using script::CommandResult;
using script::ScriptValue;

namespace {

constexpr FormId PLAYER = 0x14;

}  // namespace

// Gives one element for each target that qualifies and can be reached: the list of doors from the
// player's place, or just the first door when first_doors_only is set. Targets that drop out leave
// no gap, so an element's position is not the target's index. With no active quest, no current
// objective or no player cell, the result is an empty array.
ScriptValue objective_teleport_links(Game& game, bool first_doors_only) {
  std::vector<ScriptValue> elements;
  const std::optional<std::int32_t> current =
      game.active_quest ? current_objective_index(game, *game.active_quest) : std::nullopt;
  // Also empty when there is no current objective, so the one check below covers the later uses of
  // *current and *game.active_quest.
  const std::optional<FormId> player_cell = current ? reference_cell(game, PLAYER) : std::nullopt;
  if (!player_cell) return new_array_from_values(game, {});
  const snap::WorldData& world = *game.sim.world_data;
  const DoorPlace start = door_place_of_cell(world, *player_cell);
  const std::vector<ObjectiveTarget> targets = quest_objective_text(game, *game.active_quest);
  const DoorLinks& links = door_links_of(game);
  // One walk of the links for each lock rule serves every target; the
  // targets and each walk are paid from the run's step budget.
  std::uint64_t link_count = 0;
  for (const auto& [place, doors] : links) link_count += doors.size();
  if (!charge_work(game, targets.size())) return new_array_from_values(game, {});
  std::array<std::optional<std::map<DoorPlace, std::vector<FormId>>>, 2> routes;
  for (const ObjectiveTarget& t : targets) {
    if (t.objective != *current || !t.conditions_met) continue;
    const std::optional<FormId> cell = reference_cell(game, t.target);
    if (!cell) continue;
    // Slot 1 holds the walk that ignores locks, slot 0 the one that heeds them. Being a reference,
    // it keeps the walk made below for later targets, so a call makes at most two.
    std::optional<std::map<DoorPlace, std::vector<FormId>>>& walked = routes[t.ignores_locks != 0 ? 1 : 0];
    if (!walked) {
      // Paid before the walk is made. A refusal here also drops the elements already gathered for
      // earlier targets.
      if (!charge_work(game, link_count)) return new_array_from_values(game, {});
      walked = teleport_paths(links, game.sim, start, t.ignores_locks != 0);
    }
    const auto path = walked->find(door_place_of_cell(world, *cell));
    // No entry means no route. An empty route is an entry, and goes on.
    if (path == walked->end()) continue;
    if (first_doors_only) {
      // A target in the player's own place has no first door.
      elements.push_back(ScriptValue::ref(path->second.empty() ? 0 : path->second.front()));
      continue;
    }
    std::vector<ScriptValue> doors;
    for (const FormId door : path->second) doors.push_back(ScriptValue::ref(door));
    elements.push_back(new_array_from_values(game, std::move(doors)));
  }
  return new_array_from_values(game, std::move(elements));
}

namespace other {

CommandResult current_objective(const Call& call) {
  Game& game = call.game;
  // The stored game.current_objective answers both when no quest is active and when the active
  // quest has no current objective.
  if (game.active_quest)
    if (const std::optional<std::int32_t> index = current_objective_index(game, *game.active_quest)) return num(*index);
  return num(game.current_objective);
}

CommandResult current_quest_objective_teleport_links(const Call& call) {
  return CommandResult{objective_teleport_links(call.game, false)};
}

}  // namespace other

}  // namespace ziz::game
