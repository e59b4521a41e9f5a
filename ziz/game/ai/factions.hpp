#pragma once
// Factions of actors: ranks read through the game's changes, the extender's
// base-record ranks and the base record's own list; the combat reactions
// between factions and between actors; and an actor's disposition toward
// another. Faction lists and actor-to-actor reactions are cached while the
// game holds its faction caches; every membership or reaction change
// empties what it makes stale.

#include <cstdint>
#include <utility>
#include <vector>

#include "ziz/base/result.hpp"
#include "ziz/game/runs/script_call.hpp"

namespace ziz::snap {
struct GameData;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Combat reactions as the FACT records' relations give them.
namespace reaction {
inline constexpr std::int64_t NEUTRAL = 0;
inline constexpr std::int64_t ENEMY = 1;
inline constexpr std::int64_t ALLY = 2;
inline constexpr std::int64_t FRIEND = 3;
}  // namespace reaction

// The actor's rank in the faction, −1 when nothing knows the pair; a
// negative rank means the actor is no member.
std::int32_t faction_rank_of(const Game& game, FormId actor, FormId faction);

// The factions the actor is a member of, ascending.
std::vector<FormId> actor_factions(const Game& game, FormId actor);
std::vector<FormId> compute_actor_factions(const Game& game, FormId actor);

// The NPC base whose entries in the extender's base-record ranks count for
// the actor: its base followed along the factions templates.
struct RankBase {
  bool found = false;
  FormId base = 0;
};
RankBase faction_rank_base(const Game& game, FormId actor);

void forget_actor_factions(Game& game, FormId actor);
void reset_faction_caches(Game& game);
void clear_cached_relations(Game& game);

// The key of the ordered pair (A toward B) in the session reactions and the
// relations cache.
inline std::uint64_t faction_pair_key(FormId a, FormId b) { return (std::uint64_t{a} << 32) | b; }

std::int64_t faction_reaction(const Game& game, FormId a, FormId b);
// The combat reaction of actor A toward actor B.
std::int64_t faction_relation(const Game& game, FormId a, FormId b);
std::int64_t combat_reaction_of_lists(const Game& game, const std::vector<FormId>& factions_a, FormId b,
                                      const std::vector<FormId>& factions_b);
bool player_enemy_by_factions(const Game& game, const std::vector<FormId>& factions_a,
                              const std::vector<FormId>& player_factions);

// A faction named by the first argument: an editor id or a form.
Result<FormId> faction_arg(const snap::GameData& data, CallArgs args);

}  // namespace ziz::game
