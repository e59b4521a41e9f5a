/*
 * Works out friendship and the relation code of a hit from factions, bases and teammates.
 * are_friendly builds a profile of each actor and hands both to friendly_by_profiles;
 * combat_relation first settles the player's side, then asks the faction reaction, and falls back
 * on friendship only when that is neutral.
 */
#include "ziz/game/ai/relations.hpp"

#include <algorithm>

#include "ziz/game/ai/factions.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/combat_style.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

bool has_relations(const Game& game, FormId faction) {
  auto it = game.data.faction_relations.find(faction);
  return it != game.data.faction_relations.end() && !it->second.empty();
}

bool counts_as_player(const Game& game, FormId actor) {
  return actor == PLAYER_REF || game.coop_players.contains(actor);
}

}  // namespace

RelationProfile relation_profile(const Game& game, FormId actor) {
  RelationProfile p;
  p.factions = actor_factions(game, actor);
  p.has_related_faction = std::ranges::any_of(p.factions, [&](FormId f) { return has_relations(game, f); });
  if (auto base = resolve_form_id(game, actor)) {
    p.kind = 1;
    p.base = *base;
  }
  return p;
}

bool friendly_by_profiles(const Game& game, FormId a, FormId b, const RelationProfile& pa,
                          const RelationProfile& pb) {
  // Asked in both directions, because one side may be hostile while the other is not. Enmity
  // either way also outweighs a shared base.
  if (faction_relation(game, a, b) == reaction::ENEMY || faction_relation(game, b, a) == reaction::ENEMY) return false;
  if (pa.kind != 0 && pb.kind != 0 && pa.base == pb.base) return true;
  const auto shared = [&](FormId f) { return std::ranges::find(pb.factions, f) != pb.factions.end(); };
  auto first = std::ranges::find_if(pa.factions, shared);
  if (first == pa.factions.end()) return false;
  // Starts at the first shared faction, since none before it is shared. One shared faction with
  // relations of its own is enough.
  for (auto it = first; it != pa.factions.end(); ++it)
    if (shared(*it) && has_relations(game, *it)) return true;
  // The shared factions have no relations here. They still make friends unless both actors also
  // belong to some faction that has them: if only a does, the answer is true; if both do, false.
  return !pa.has_related_faction || !pb.has_related_faction;
}

bool are_friendly(const Game& game, FormId a, FormId b) {
  if (a == b || counts_as_player(game, a) || counts_as_player(game, b)) return false;
  return friendly_by_profiles(game, a, b, relation_profile(game, a), relation_profile(game, b));
}

std::int64_t combat_relation(const Game& game, FormId attacker, FormId target) {
  // Co-op players are turned into the player first, so the teammate and faction checks below need
  // to know only one player id.
  const FormId a = game.coop_players.contains(attacker) ? PLAYER_REF : attacker;
  const bool target_is_player = counts_as_player(game, target);
  const FormId b = target_is_player ? PLAYER_REF : target;
  if (target_is_player) {
    if (is_teammate(game, a)) return reaction::ALLY;
  } else if (a == PLAYER_REF && is_teammate(game, b)) {
    return reaction::ALLY;
  }
  const std::int64_t r = faction_relation(game, a, b);
  // Friendship is for pairs without the player. are_friendly would refuse the player anyway, so
  // returning here gives the same code without building profiles.
  if (r != reaction::NEUTRAL || a == PLAYER_REF || b == PLAYER_REF) return r;
  return are_friendly(game, a, b) ? reaction::ALLY : reaction::NEUTRAL;
}

}  // namespace ziz::game
