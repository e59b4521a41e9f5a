#pragma once
// The one death path of actors: every way an actor dies ends here. While a
// handler run is under way the death handlers wait for the outermost run to
// end.

#include <cstdint>
#include <optional>

#include "ziz/game/runs/death_handlers.hpp"
#include "ziz/game/state/actor_entry.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Kills the victim: the player's kill statistics and challenges, the death
// fields, the dead count, the death items, the death handlers (now, or
// once the outermost handler run ends), the end of its active effects and
// its last line. A kill by a co-op guest counts as the player's and owes
// the guest a reward record. False, changing nothing, when it was dead.
bool kill_actor(Game& game, FormId victim, std::optional<FormId> killer,
                std::optional<HitRecord> killing_blow = std::nullopt);

// The statistics of a death (kind 1, with the dead actor) or of a completed
// quest (kind 2): the JohnnyGuitar handlers of that kind of form event.
void record_kill_stats(Game& game, std::uint8_t kind, FormId form);

// Knocks out an actor a kill spares (an essential one), counting the
// killer as its attacker.
bool knock_out_spared(Game& game, FormId actor, std::optional<FormId> killer);

struct KillAllCounts {
  std::uint32_t killed = 0;
  std::uint32_t knocked_out = 0;
  friend bool operator==(const KillAllCounts&, const KillAllCounts&) = default;
};

// Kills every living, enabled actor of the loaded cells but the player,
// knocking out those a kill spares.
KillAllCounts kill_all_actors(Game& game, std::optional<FormId> killer);

}  // namespace ziz::game
