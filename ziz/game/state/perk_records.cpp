#include "ziz/game/state/perk_records.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

// A perk is looked up by the id as given: a temporary clone of a perk has
// no perk record of its own, and reads none of its source's.
const snap::PerkData* perk_record(const Game& game, FormId perk) {
  if (auto it = game.perk_edits.find(perk); it != game.perk_edits.end()) return &it->second;
  if (auto it = game.data.perks.find(perk); it != game.data.perks.end()) return &it->second;
  return nullptr;
}

snap::PerkData* perk_record_mut(Game& game, FormId perk) {
  if (auto it = game.perk_edits.find(perk); it != game.perk_edits.end()) return &it->second;
  auto it = game.data.perks.find(perk);
  if (it == game.data.perks.end()) return nullptr;
  return &game.perk_edits.emplace(perk, it->second).first->second;
}

std::uint8_t perk_rank_count(const snap::PerkData& perk) { return std::max<std::uint8_t>(perk.ranks, 1); }

std::uint8_t perk_rank_count(const Game& game, FormId perk) {
  const snap::PerkData* record = perk_record(game, perk);
  return record != nullptr ? perk_rank_count(*record) : 1;
}

namespace {

// Quest entries (quest and stage) first, then abilities, then entry points.
int entry_kind_rank(const snap::PerkEffect& effect) {
  switch (effect.index()) {
    case 2: return 0;
    case 0: return 1;
    case 1: return 2;
    default: return 3;
  }
}

}  // namespace

std::optional<std::size_t> perk_rank_index(const snap::PerkData& perk, double index) {
  const double whole = std::isnan(index) ? 0 : std::trunc(index);
  if (whole < 0 || whole >= static_cast<double>(perk.entries.size())) return std::nullopt;
  std::vector<std::size_t> order(perk.entries.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  auto key = [&perk](std::size_t i) {
    const snap::PerkEntry& e = perk.entries[i];
    return std::tuple(e.rank, e.priority, entry_kind_rank(e.effect), i);
  };
  std::ranges::sort(order, [&key](std::size_t a, std::size_t b) { return key(a) < key(b); });
  return order[saturate_cast<std::size_t>(whole)];
}

}  // namespace ziz::game
