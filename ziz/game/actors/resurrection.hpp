#pragma once
// Bringing a dead or fallen actor back: its death state cleared, its ash
// pile gone, a leveled actor given a fresh pick of its base and a fixed one
// its own items again, out of combat, and the resurrection recorded.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ziz::snap {
struct GameData;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

struct ResurrectionRecord {
  FormId actor = 0;
  std::uint32_t rolls = 0;  // the actor's leveled seed after the call
  std::int32_t item_total = 0;
  std::uint8_t keep_limbs = 0;
  std::uint8_t was_dead = 0;
  friend bool operator==(const ResurrectionRecord&, const ResurrectionRecord&) = default;
};

// The record of resurrections, the latest ones kept. Not saved.
struct ResurrectionLog {
  std::vector<ResurrectionRecord> resurrection_records;
  std::vector<FormId> revived_actors;  // back from critical stage 2 or 4
};

// The record in a game, made on first use.
ResurrectionLog& resurrection_log(Game& game);

// Clears the actor's death, knock-out, damage, last hits, furniture use and
// drawn weapon; without `keep_limbs` its lost limbs grow back too. A dead
// actor's leveled seed moves on by one, so each resurrection of a leveled
// actor picks its base anew; a fixed actor gets its own items back. Never
// fails: what the world refuses is skipped.
void resurrect_actor(Game& game, FormId actor, bool keep_limbs);

// "2 Stimpak, 10 Caps001": each count and the item's label, joined by ", ".
std::string item_counts_text(const snap::GameData& data, const std::vector<std::pair<FormId, std::int32_t>>& items);

}  // namespace ziz::game
