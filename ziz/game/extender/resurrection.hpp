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

// Clears the actor's death, knock-out, damage, last hits, furniture use and
// drawn weapon; without `keep_limbs` its lost limbs grow back too. A dead
// actor's leveled seed moves on by one, so each resurrection of a leveled
// actor picks its base anew; a fixed actor gets its own items back. Never
// fails: what the world refuses is skipped.
void resurrect_actor(Game& game, FormId actor, bool keep_limbs);

// "2 Stimpak, 10 Caps001": each count and the item's label, joined by ", ".
std::string item_counts_text(const snap::GameData& data, const std::vector<std::pair<FormId, std::int32_t>>& items);

}  // namespace ziz::game
