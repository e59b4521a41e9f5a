#include "ziz/game/dialogue/perk_routines.hpp"

#include <algorithm>
#include <variant>

#include "ziz/game/dialogue/quest_stages.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/perk_records.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/gamedata/perks.hpp"

namespace ziz::game {

namespace {

constexpr std::size_t PERK_QUEST_STAGE = 2;  // the variant of a quest and its stage

}  // namespace

std::uint8_t add_perk(Game& game, FormId perk) {
  const std::uint8_t max_rank = perk_rank_count(game, perk);
  std::uint8_t& rank = game.player.perks[perk];
  if (rank >= max_rank) return rank;
  if (rank == 0) {
    std::erase(game.player.perk_order, perk);
    game.player.perk_order.push_back(perk);
  }
  const std::uint8_t now = ++rank;
  // The stages come from the plugins' record: a perk edited in play keeps
  // the stages it was made with.
  if (auto it = game.data.perks.find(perk); it != game.data.perks.end()) {
    std::vector<std::pair<FormId, std::uint8_t>> stages;
    for (const snap::PerkEntry& e : it->second.entries) {
      const auto* stage = std::get_if<PERK_QUEST_STAGE>(&e.effect);
      if (stage != nullptr && e.rank + 1 == now) stages.emplace_back(stage->id, stage->byte);
    }
    // Copied first: a stage's result script may take perks itself.
    for (const auto& [quest, number] : stages) quest_stage_result(game, quest, number);
  }
  return now;
}

}  // namespace ziz::game
