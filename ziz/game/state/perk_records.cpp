#include "ziz/game/state/perk_records.hpp"

#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

const snap::PerkData* perk_record(const Game& game, FormId perk) {
  if (auto it = game.perk_edits.find(perk); it != game.perk_edits.end()) return &it->second;
  if (auto it = game.data.perks.find(perk); it != game.data.perks.end()) return &it->second;
  return nullptr;
}

}  // namespace ziz::game
