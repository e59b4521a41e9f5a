/*
 * Gives console commands shared error texts, a lookup of script variables and two views of the
 * load doors. The door search walks the placed references anew on each call, while the door table
 * is built once and then kept in the game. Both treat absent world data as having no doors.
 */
#include "ziz/game/functions/console/support.hpp"

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/functions/console/words.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/ir/types.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

std::string no_script_message(const Game& game, FormId ref) {
  return fmt::format("{} runs no script", ref_label(game, ref));
}

std::string no_variable_message(const snap::GameData& data, FormId script, std::string_view name) {
  return fmt::format("{} has no variable {}", form_label(data, script), name);
}

std::optional<std::uint16_t> declared_var_index(std::string_view name, std::span<const script::VarDecl> vars) {
  for (const script::VarDecl& v : vars)
    if (iequals(v.name, name)) return static_cast<std::uint16_t>(v.index);
  return std::nullopt;
}

std::vector<FormId> doors_into_cell(const Game& game, FormId cell) {
  std::vector<FormId> out;
  const snap::WorldData* world = game.sim.world_data;
  if (world == nullptr) return out;
  for (const auto& [id, placed] : world->refs) {  // ordered by id
    if (!placed.extras->teleport) continue;
    auto door = world->refs.find(placed.extras->teleport->door);
    // The destination must itself be a placed reference, standing in the wanted cell; a teleport
    // to an id that is not placed is skipped.
    if (door == world->refs.end() || door->second.cell() != cell) continue;
    // A cell counts as exterior when it has a worldspace, so doors from one interior to another
    // are left out.
    if (!placed.cell() || !world->cell_worldspaces.contains(*placed.cell())) continue;
    out.push_back(id);
  }
  return out;
}

const DoorLinks& door_links_of(Game& game) {
  if (game.door_links) return *game.door_links;
  const snap::WorldData* world = game.sim.world_data;
  // An empty table is kept too, so world data is not looked at again while door_links is set. The
  // returned reference points into the game and lasts only as long as that value.
  return game.door_links.emplace(world != nullptr ? build_door_links(*world) : DoorLinks{});
}

}  // namespace ziz::game
