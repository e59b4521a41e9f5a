/*
 * Carries the player's party along when he changes place, and answers questions about followers
 * such as whether one is passive or sneaks with him. bring_followers expects the player to stand
 * at his destination already, while the origin describes the place he left. It first picks the
 * whole party, teammates ahead of other followers, and then writes a new cell, position and
 * heading for each member. Each moved actor then goes through forget_foes_in_other_space, which
 * uses reference_space to compare where the actor now stands with where its foes are.
 */
#include "ziz/game/ai/followers.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/ai/moves.hpp"
#include "ziz/game/ai/packages.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/combat_style.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {


// A follow package (type 1 or 7) whose first target is the player.
bool follows_player(const Game& game, FormId actor) {
  const ActorEntry* e = actor_entry(game, actor);
  if (e == nullptr || !e->current_package) return false;
  const snap::PackageData* p = package_record(game, *e->current_package);
  if (p == nullptr || (p->package_type.index != 1 && p->package_type.index != 7) || !p->target) return false;
  // The target's kind is a variant: get_if gives null when it holds another alternative than the
  // first, and such a target counts as not following the player.
  const auto* ref = std::get_if<0>(&p->target->kind);
  return ref != nullptr && *ref == PLAYER_REF;
}

// Compared with the distance over x and y alone, so height does not count; exactly 4096 is still
// within reach.
constexpr float FOLLOWER_REACH = 4096.0f;
constexpr float ROW_SPACING = 160.0f;
constexpr std::uint8_t WAIT_PACKAGE_TYPE = 13;

struct Place {
  std::optional<FormId> cell;
  float x = 0;
  float y = 0;
};

// A live state wins even when its cell is empty; the placed record is asked when there is no live
// state. A reference found in neither gives a Place without a cell, which near_origin turns down.
Place place_of(const Game& game, FormId ref) {
  if (const sim::RefState* live = game.sim.live_ref(ref)) return {live->cell, live->pos[0], live->pos[1]};
  if (game.sim.world_data != nullptr)
    if (const snap::PlacedRef* p = game.sim.world_data->placed_ref(ref)) return {p->cell(), p->pos[0], p->pos[1]};
  return {};
}

// A follower near the player's old place: in the same cell, or in another
// exterior cell of the same worldspace within reach.
bool near_origin(const Game& game, const Place& at, const FollowOrigin& origin) {
  if (!at.cell || origin.kind != 1) return false;
  if (*at.cell == origin.cell) return true;
  // A position that is not a number is within no reach.
  if (!(std::hypot(at.x - origin.x, at.y - origin.y) <= FOLLOWER_REACH) || game.sim.world_data == nullptr) return false;
  // Coordinates of two worldspaces can be numerically close without the places being near, so both
  // cells must have a worldspace and it must be the same one.
  const auto a = sim::cell_worldspace(*game.sim.world_data, *at.cell);
  const auto b = sim::cell_worldspace(*game.sim.world_data, origin.cell);
  return a && b && *a == *b;
}

}  // namespace

std::vector<FormId> bring_followers(Game& game, const FollowOrigin& origin) {
  std::vector<FormId> moved;
  const sim::RefState* player = game.sim.live_ref(PLAYER_REF);
  if (player == nullptr || !player->cell) return moved;
  // Taken by value before the loop below starts changing references, so the row does not depend on
  // the player pointer.
  const FormId arrival_cell = *player->cell;
  const Vec3 arrival = player->pos;
  const float heading = player->rot[2];

  std::vector<FormId> party;
  std::vector<FormId> teammates;
  for (const auto& [actor, e] : game.extra)
    if (is_living_teammate(game, actor)) teammates.push_back(actor);
  for (FormId t : teammates) {
    if (!ref_is_enabled(game, t)) continue;
    const std::optional<FormId> package = current_package(game, t);
    const snap::PackageData* p = package ? package_record(game, *package) : nullptr;
    if (p == nullptr || p->package_type.index != WAIT_PACKAGE_TYPE) party.push_back(t);
  }
  // Actors flagged as teammates are left to the pass above, so distance does not decide for them.
  // The whole party is settled before anyone moves, and place_of therefore still reads the
  // positions from before the move.
  if (origin.kind != 2) {
    std::vector<FormId> candidates;
    for (const auto& [actor, e] : game.extra)
      if (actor != PLAYER_REF && e.current_package && !e.dead && !e.teammate) candidates.push_back(actor);
    for (FormId a : candidates)
      if (ref_is_enabled(game, a) && follows_player(game, a) && near_origin(game, place_of(game, a), origin))
        party.push_back(a);
  }

  const float c = std::cos(heading), s = std::sin(heading);
  for (FormId actor : party) {
    // Counting the actors already moved, not the loop's turns, leaves no gap in the row when a
    // reference cannot be changed. The offsets d run -160, 160, -320, 320, and so on; with a
    // heading of 0 they fall on x alone, to both sides of the player.
    const std::size_t n = moved.size();
    const float d = static_cast<float>(n / 2 + 1) * (n % 2 == 0 ? -ROW_SPACING : ROW_SPACING);
    const Vec3 to{arrival[0] + c * d, arrival[1] - s * d, arrival[2]};
    // An offset can cross the border of an exterior cell, so the cell is looked up for each place
    // in the row, with the player's own cell as the fallback.
    const FormId cell = game.sim.world_data != nullptr
                            ? sim::exterior_cell_at(*game.sim.world_data, arrival_cell, to[0], to[1]).value_or(arrival_cell)
                            : arrival_cell;
    auto state = sim::ref_mut(game.sim, actor);
    if (!state) continue;
    (*state)->cell = cell;
    (*state)->pos = to;
    (*state)->rot = {0, 0, heading};
    note_reference_moved(game, actor, cell, to);
    // Must come after the new cell is written, because reference_space reads the follower's cell
    // from its live state.
    forget_foes_in_other_space(game, actor);
    moved.push_back(actor);
  }
  return moved;
}

std::optional<FormId> reference_space(const Game& game, FormId ref) {
  std::optional<FormId> cell;
  if (const sim::RefState* live = game.sim.live_ref(ref)) {
    cell = live->cell;
  } else if (game.sim.world_data != nullptr) {
    if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(ref)) cell = placed->cell();
  }
  if (!cell) return std::nullopt;
  // Two exterior cells of one worldspace give the same space, while a cell without a worldspace
  // stands for itself. Without world data each cell is its own space.
  if (game.sim.world_data != nullptr) return sim::cell_worldspace(*game.sim.world_data, *cell).value_or(*cell);
  return cell;
}

std::optional<double> script_var_of(const Game& game, FormId ref, std::string_view name) {
  const std::optional<ScriptOwner> script = quest_script(game, ref);
  if (!script) return std::nullopt;
  const InstanceOwner owner = script->kind == 1 ? InstanceOwner{OwnerKind::Quest, script->form, 0}
                                                : InstanceOwner::ref(script->form);
  const std::optional<VarAddress> var = script_var_by_name(game, name, owner, script->script);
  if (!var) return std::nullopt;
  const ScriptVarValue v = find_script_var(game, var->owner, var->index);
  // A 32-bit id fits into a double exactly, so the caller can turn it back without loss.
  return v.is_ref() ? static_cast<double>(v.form_id) : v.number;
}

bool follower_is_passive(const Game& game, FormId actor) {
  if (!is_living_teammate(game, actor)) return false;
  const std::optional<double> aggressive = script_var_of(game, actor, "FollowerSwitchAggressive");
  // A missing script or variable is not the same as 0: such a teammate is not passive.
  return aggressive && *aggressive == 0;
}

bool follower_sneaks_with_player(const Game& game, FormId actor) {
  if (!is_living_teammate(game, actor)) return false;
  auto moves = game.movement_states.find(PLAYER_REF);
  if (moves == game.movement_states.end() || moves->second[Game::MOVE_SNEAK] == 0) return false;
  return follows_player(game, actor);
}

void forget_foes_in_other_space(Game& game, FormId follower) {
  const std::optional<FormId> here = reference_space(game, follower);
  if (!here) return;
  auto it = game.awareness.find(follower);
  if (it == game.awareness.end()) return;
  Awareness& s = it->second;
  // A saved state may hold many alarms: each foe is looked at once and the
  // alarms are swept in one pass.
  std::set<FormId> left;
  std::set<FormId> seen;
  const auto consider = [&](FormId foe) {
    if (foe == follower || !seen.insert(foe).second) return;
    const std::optional<FormId> there = reference_space(game, foe);
    // A foe whose space is unknown is kept. Ids are collected first and erased later, so the maps
    // are not changed while they are being walked.
    if (there && *there != *here) left.insert(foe);
  };
  for (const auto& [foe, info] : s.targets) consider(foe);
  for (const CombatAlarm& a : s.alarms) consider(a.owner);
  if (left.empty()) return;
  for (FormId foe : left) {
    s.targets.erase(foe);
    s.shared.erase(foe);
    s.foes.erase(foe);
  }
  std::erase_if(s.alarms, [&](const CombatAlarm& a) { return left.contains(a.owner); });
  if (s.fighting && left.contains(*s.fighting)) s.fighting.reset();
  // With targets A and B, an alarm owned by B and only A in another space, B remains and the fight
  // goes on. Had B been left behind too, both lists would be empty and stop_combat would end it.
  const bool fights = !s.targets.empty() || !s.alarms.empty();
  log::info("ziz_game::followers", fmt::format("followers: {} brought along: forgets {} foe(s) left in another space{}",
                                               hex_id(follower), left.size(), fights ? "" : ": leaves the fight"));
  if (!fights) stop_combat(game, follower);
}

}  // namespace ziz::game
