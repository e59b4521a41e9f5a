/*
 * Makes the loaded members of a victim's rallying factions treat the player as the one to fight.
 * The victim is checked first, and a refusal there leaves the game untouched. Then each rallying
 * faction is matched against the loaded actors, and those that pass the filters get an alarm at
 * the victim's position. A faction that also counts crimes becomes the player's enemy.
 */
#include "ziz/game/ai/murder.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "ziz/game/actors/factions.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/ai/crime_state.hpp"
#include "ziz/game/ai/detection.hpp"
#include "ziz/game/ai/moves.hpp"
#include "ziz/game/ai/ownership.hpp"
#include "ziz/game/ai/targets.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t FACTION_RALLIES = 0x0002;
constexpr std::uint16_t FACTION_CRIMES_COUNT = 0x0100;
constexpr float RALLY_REACH = 9216.0f;

struct Place {
  std::optional<FormId> cell;
  Vec3 pos{};
};

// The live state wins over the original placement, so a moved reference is found where it is now.
// With neither, the place has no cell.
Place place_of(const Game& game, FormId ref) {
  if (const sim::RefState* live = game.sim.live_ref(ref)) return {live->cell, live->pos};
  if (game.sim.world_data != nullptr)
    if (const snap::PlacedRef* p = game.sim.world_data->placed_ref(ref)) return {p->cell, p->pos};
  return {};
}

bool is_exterior(const Game& game, FormId cell) {
  return game.sim.world_data != nullptr && game.sim.world_data->cell_worldspaces.contains(cell);
}

// The victim's killer was someone it fought other than the player.
bool killed_in_another_fight(const Game& game, FormId victim) {
  auto it = game.awareness.find(victim);
  if (it == game.awareness.end() || it->second.state != AwarenessLevel::Combat) return false;
  const CombatState& s = it->second;
  // When the victim prefers the player and has it at Detected, the killing counts as the player's,
  // even if preferred_target would name someone else.
  if (s.prefer_player) {
    auto p = s.targets.find(PLAYER_REF);
    if (p != s.targets.end() && p->second.band == DetectionBand::Detected) return false;
  }
  const auto killer = preferred_target(s);
  return killer && killer->first != PLAYER_REF;
}

}  // namespace

bool rally_faction_members(Game& game, FormId victim) {
  std::vector<FormId> rallying;
  for (FormId f : actor_factions(game, victim))
    if ((faction_flags_of(game, f) & FACTION_RALLIES) != 0) rallying.push_back(f);
  if (rallying.empty()) return false;
  // Only a teammate not yet marked dead stops the rally, so the result depends on whether the
  // death was filed before this call.
  if (victim != PLAYER_REF)
    if (const ActorEntry* e = actor_entry(game, victim); e != nullptr && e->teammate && !e->dead) return false;
  if (killed_in_another_fight(game, victim)) return false;

  const Place at = place_of(game, victim);
  // A cell counts as interior when it is known but has no worldspace.
  const bool inside = at.cell && !is_exterior(game, *at.cell);
  const std::set<FormId> loaded = loaded_actors(game);
  const CombatSettings settings = game.combat_settings_cache.value_or(CombatSettings{});

  for (FormId f : rallying) {
    for (FormId a : loaded) {
      if (a == PLAYER_REF || a == victim) continue;
      if (const ActorEntry* e = actor_entry(game, a); e != nullptr && (e->dead || e->teammate)) continue;
      if (const sim::RefState* live = game.sim.live_ref(a); live != nullptr && live->deleted) continue;
      // An actor whose enabled state can't be told is skipped like a disabled one.
      if (auto enabled = sim::ref_enabled(game.sim, a); !enabled || !*enabled) continue;
      if (game.combat_disabled.contains(a)) continue;
      const Place there = place_of(game, a);
      // Indoors, sharing the victim's cell is enough at any distance. Outdoors only the horizontal
      // distance counts: 9200 units away is within reach, 9300 is not.
      if (inside) {
        if (there.cell != at.cell) continue;
      } else if (!there.cell || !is_exterior(game, *there.cell) ||
                 std::hypot(there.pos[0] - at.pos[0], there.pos[1] - at.pos[1]) > RALLY_REACH) {
        continue;
      }
      const std::vector<FormId> factions = actor_factions(game, a);
      if (std::find(factions.begin(), factions.end(), f) == factions.end()) continue;
      if (game.attacked_pairs.contains({a, PLAYER_REF})) continue;
      // Indexing awareness creates an entry for an actor without one, so this stays behind all the
      // filters.
      raise_alarm(game.awareness[a], PLAYER_REF, at.pos, 0, {AlarmCause::Kind::Ally}, game.time, settings);
    }
    // This sits outside the actor loop, so the faction turns hostile even if no member was near.
    if ((faction_flags_of(game, f) & FACTION_CRIMES_COUNT) != 0) make_faction_crime_enemy(game, f);
  }
  // True means that the rally went ahead, not that someone was alarmed.
  return true;
}

}  // namespace ziz::game
