#pragma once
// How two actors stand toward each other: friends, allies or foes.

#include <cstdint>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// What the friendship test reads of one actor.
struct RelationProfile {
  std::vector<FormId> factions;  // in the order the actor's factions come
  std::uint32_t kind = 0;        // 0 when the actor names no base
  FormId base = 0;
  bool has_related_faction = false;  // a faction with FACT relations
};

RelationProfile relation_profile(const Game& game, FormId actor);

// Same base, or a shared faction, makes two actors friends unless either
// faction reaction is enmity.
bool friendly_by_profiles(const Game& game, FormId a, FormId b, const RelationProfile& pa,
                          const RelationProfile& pb);

// Never the player, a co-op player, or an actor with itself.
bool are_friendly(const Game& game, FormId a, FormId b);

// The relation code of a hit by the attacker on the target: 0 neutral,
// 1 enemy, 2 ally, 3 friend. Teammates are the player's allies, and
// co-op players count as the player.
std::int64_t combat_relation(const Game& game, FormId attacker, FormId target);

}  // namespace ziz::game
