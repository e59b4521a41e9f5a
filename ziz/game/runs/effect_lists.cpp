/*
 * Combines a magic item's authored effects with the edits scripts made to them. Authored effects
 * are found through the form a clone was made from, while additions, removals and overrides are
 * looked up under the id as given, so a clone does not take over its source's edits. Two
 * numberings are in use and must not be mixed: the effective list starts with the added front
 * effects and skips removed ones, while the cast walk starts with all authored effects. Many
 * functions return pointers into the game's own lists, which adding or removing effects can
 * invalidate.
 */
#include "ziz/game/runs/effect_lists.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/runs/condition_overrides.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

const AddedEffectLists* added_lists(const Game& game, FormId item) {
  auto it = game.added_effects.find(item);
  return it == game.added_effects.end() ? nullptr : &it->second;
}

// Every trait other than 0 and 1 ends up as the duration, so callers must rule out numbers above 2
// first.
std::uint32_t& trait_of(snap::EffectItem& e, std::uint32_t trait) {
  return trait == 0 ? e.magnitude : trait == 1 ? e.area : e.duration;
}

std::uint32_t trait_of(const snap::EffectItem& e, std::uint32_t trait) {
  return trait == 0 ? e.magnitude : trait == 1 ? e.area : e.duration;
}

// The list scripts edited for the authored effect at the index, under the
// id they named.
const snap::ConditionList* edited_effect_conditions(const Game& game, FormId item, std::size_t index) {
  // The key holds a signed 32-bit index, so a larger position cannot be expressed and counts as
  // unedited.
  if (index > static_cast<std::size_t>(INT32_MAX)) return nullptr;
  return edited_conditions(game, ConditionKey{1, item, static_cast<std::int32_t>(index), 0});
}

}  // namespace

const std::vector<snap::EffectItem>* base_effect_list(const Game& game, FormId item) {
  auto it = game.data.effect_lists.find(clone_source(game, item));
  return it == game.data.effect_lists.end() ? nullptr : &it->second;
}

// With three authored effects and {1} removed, the result is {0, 2}. Removed positions past the
// end of the list have no influence, since only existing positions are tested.
std::vector<std::uint32_t> kept_base_effect_indexes(const Game& game, FormId item) {
  const std::vector<snap::EffectItem>* base = base_effect_list(game, item);
  std::vector<std::uint32_t> kept;
  if (base == nullptr) return kept;
  const std::set<std::uint32_t>* removed = nullptr;
  if (auto it = game.removed_effects.find(item); it != game.removed_effects.end()) removed = &it->second;
  for (std::uint32_t i = 0; i < base->size(); ++i)
    if (removed == nullptr || !removed->contains(i)) kept.push_back(i);
  return kept;
}

MagicItemEffects magic_item_effects(const Game& game, FormId item) {
  MagicItemEffects out;
  const AddedEffectLists* added = added_lists(game, item);
  const std::vector<snap::EffectItem>* base = base_effect_list(game, item);
  // Without edits the result only points at the authored list, so no effect is copied and the view
  // lasts no longer than that list. If there is no authored list either, the pointer stays null
  // and items() gives the empty built list.
  if (added == nullptr && !game.removed_effects.contains(item)) {
    out.in_place_ = base;
    return out;
  }
  // Additions to the front are stored oldest first, so they are copied backwards to put the newest
  // one first.
  if (added != nullptr) out.built_.assign(added->front.rbegin(), added->front.rend());
  // Reading through base is sound even for an item without authored effects, as the list of kept
  // positions is then empty.
  for (std::uint32_t i : kept_base_effect_indexes(game, item)) out.built_.push_back((*base)[i]);
  if (added != nullptr) out.built_.insert(out.built_.end(), added->end.begin(), added->end.end());
  return out;
}

std::size_t magic_item_effect_count(const Game& game, FormId item) {
  const AddedEffectLists* added = added_lists(game, item);
  const std::size_t added_count = added == nullptr ? 0 : added->front.size() + added->end.size();
  return added_count + kept_base_effect_indexes(game, item).size();
}

// After each part that n passes, its length is subtracted, so n becomes a position in the next
// part. With two front effects, kept positions {0, 2} and one end effect, n = 3 becomes 1 and
// gives authored effect 2, while n = 4 becomes 2, then 0, and gives the first end effect.
std::optional<EffectPosition> nth_magic_item_effect(const Game& game, FormId item, std::size_t n) {
  const AddedEffectLists* added = added_lists(game, item);
  const std::size_t front = added == nullptr ? 0 : added->front.size();
  if (n < front) return EffectPosition{EffectSource::front, front - 1 - n};
  n -= front;
  const std::vector<std::uint32_t> kept = kept_base_effect_indexes(game, item);
  if (n < kept.size()) return EffectPosition{EffectSource::base, kept[n]};
  n -= kept.size();
  if (added != nullptr && n < added->end.size()) return EffectPosition{EffectSource::end, n};
  return std::nullopt;
}

// The index is the stored position, as nth_magic_item_effect returns it. For the front list that
// runs opposite to the order shown.
const snap::EffectItem* added_effect_record(const Game& game, FormId item, bool end_list, std::size_t index) {
  const AddedEffectLists* added = added_lists(game, item);
  if (added == nullptr) return nullptr;
  const std::vector<snap::EffectItem>& list = end_list ? added->end : added->front;
  return index < list.size() ? &list[index] : nullptr;
}

snap::EffectItem* added_effect_record_mut(Game& game, FormId item, bool end_list, std::size_t index) {
  // Looks the item up with find because operator[] would add an empty entry, and
  // magic_item_effects would then treat the item as edited.
  auto it = game.added_effects.find(item);
  if (it == game.added_effects.end()) return nullptr;
  std::vector<snap::EffectItem>& list = end_list ? it->second.end : it->second.front;
  return index < list.size() ? &list[index] : nullptr;
}

std::vector<snap::EffectItem> magic_item_effects_for_apply(const Game& game, FormId item) {
  std::vector<snap::EffectItem> out;
  if (const std::vector<snap::EffectItem>* base = base_effect_list(game, item)) out = *base;
  // The numbers scripts set for an authored effect stand in for its own, as
  // an added effect's do (held to the record's range, NaN 0).
  for (auto it = game.base_effect_overrides.lower_bound({item, 0, 0});
       it != game.base_effect_overrides.end() && std::get<0>(it->first) == item; ++it) {
    // The keys sort by item, then index, then trait, so the loop starts at the item's first
    // override and ends at the first key of another item.
    const auto [unused, index, trait] = it->first;
    if (index < out.size() && trait <= 2) trait_of(out[index], trait) = saturate_cast<std::uint32_t>(it->second);
  }
  // This must come before the added effects are appended: so far the positions in out are authored
  // ones, and the condition edits are keyed by those. The outer test spares the lookups when no
  // conditions were edited.
  if (!condition_overrides(game).empty())
    for (std::size_t i = 0; i < out.size(); ++i)
      if (const snap::ConditionList* edited = edited_effect_conditions(game, item, i)) out[i].conditions = *edited;
  if (const AddedEffectLists* added = added_lists(game, item)) {
    out.insert(out.end(), added->front.rbegin(), added->front.rend());
    out.insert(out.end(), added->end.begin(), added->end.end());
  }
  return out;
}

std::vector<WalkedEffect> magic_item_cast_effects(const Game& game, FormId item) {
  std::vector<snap::EffectItem> walk = magic_item_effects_for_apply(game, item);
  const std::set<std::uint32_t>* removed = nullptr;
  if (auto it = game.removed_effects.find(item); it != game.removed_effects.end()) removed = &it->second;
  std::vector<WalkedEffect> out;
  out.reserve(walk.size());
  // Each effect keeps its place in the full walk. If authored effect 1 of three is removed, the
  // places are 0, 2, 3 and so on, and effect_record_for_apply still finds the right record for
  // each.
  for (std::size_t i = 0; i < walk.size(); ++i)
    if (removed == nullptr || i > UINT32_MAX || !removed->contains(static_cast<std::uint32_t>(i)))
      out.push_back({i, std::move(walk[i])});
  return out;
}

// The order must be the same as in magic_item_effects_for_apply. With three authored and two front
// effects, place 3 is the newest front effect, place 4 the older one and place 5 the first end
// effect.
const snap::EffectItem* effect_record_for_apply(const Game& game, FormId item, std::size_t index) {
  if (const std::vector<snap::EffectItem>* base = base_effect_list(game, item)) {
    if (index < base->size()) return &(*base)[index];
    index -= base->size();
  }
  const AddedEffectLists* added = added_lists(game, item);
  if (added == nullptr) return nullptr;
  if (index < added->front.size()) return &added->front[added->front.size() - 1 - index];
  index -= added->front.size();
  return index < added->end.size() ? &added->end[index] : nullptr;
}

const snap::ConditionList* effect_conditions_for_apply(const Game& game, FormId item, std::size_t index) {
  const std::vector<snap::EffectItem>* base = base_effect_list(game, item);
  // Only authored places may look for edited conditions. An added effect lies past them and uses
  // the conditions of its own record.
  if (base != nullptr && index < base->size())
    if (const snap::ConditionList* edited = edited_effect_conditions(game, item, index)) return edited;
  const snap::EffectItem* record = effect_record_for_apply(game, item, index);
  return record == nullptr ? nullptr : &record->conditions;
}

// Overrides are returned as the doubles that were set, so 99.5 stays 99.5 here, while the cast
// walk holds them as 32-bit whole numbers.
std::vector<std::array<double, 3>> base_effect_traits(const Game& game, FormId item) {
  std::vector<std::array<double, 3>> out;
  const std::vector<snap::EffectItem>* base = base_effect_list(game, item);
  if (base == nullptr) return out;
  out.reserve(base->size());
  for (std::uint32_t i = 0; i < base->size(); ++i) {
    std::array<double, 3> traits{};
    for (std::uint32_t j = 0; j < 3; ++j) {
      auto it = game.base_effect_overrides.find({item, i, j});
      traits[j] = it != game.base_effect_overrides.end() ? it->second : trait_of((*base)[i], j);
    }
    out.push_back(traits);
  }
  return out;
}

std::optional<double> added_effect_trait(const Game& game, FormId item, std::uint8_t list, std::size_t index,
                                         std::uint32_t trait) {
  const snap::EffectItem* e = added_effect_record(game, item, list != 0, index);
  // The trait is checked before it is used as an index into the three stored overrides.
  if (e == nullptr || trait > 2) return std::nullopt;
  const auto key = std::tuple{item, list, static_cast<std::uint32_t>(index)};
  if (auto it = game.added_effect_overrides.find(key); it != game.added_effect_overrides.end())
    return it->second[trait];
  return trait_of(*e, trait);
}

void set_added_effect_trait(Game& game, FormId item, std::uint8_t list, std::size_t index, std::uint32_t trait,
                            double value) {
  if (trait > 2) return;
  snap::EffectItem* e = added_effect_record_mut(game, item, list != 0, index);
  if (e == nullptr) return;
  const auto key = std::tuple{item, list, static_cast<std::uint32_t>(index)};
  auto [it, fresh] = game.added_effect_overrides.try_emplace(key);
  // One override entry holds all three traits, and once it exists added_effect_trait reads every
  // trait from it. A new entry is therefore filled from the record first, or the two traits not
  // being set would lose their numbers.
  if (fresh)
    it->second = {static_cast<double>(e->magnitude), static_cast<double>(e->area), static_cast<double>(e->duration)};
  it->second[trait] = value;
  // The record is written last, after its old numbers were copied. Setting -5 leaves 0 in the
  // record, while the override still answers -5.
  trait_of(*e, trait) = saturate_cast<std::uint32_t>(value);
}

void remove_added_effect(Game& game, FormId item, bool end_list, std::size_t index) {
  const std::uint8_t list = end_list ? 1 : 0;
  snap::EffectItem* e = added_effect_record_mut(game, item, list != 0, index);
  if (e == nullptr) return;
  // The lookup above has shown that the entry exists, so operator[] cannot create one here.
  std::vector<snap::EffectItem>& chosen = end_list ? game.added_effects[item].end : game.added_effects[item].front;
  chosen.erase(chosen.begin() + static_cast<std::ptrdiff_t>(index));
  // The traits set for the later effects of the list follow them down.
  auto& overrides = game.added_effect_overrides;
  const auto at = static_cast<std::uint32_t>(index);
  // The removed effect's own override has to go first. Otherwise the next one, moving down to this
  // index, would find its key taken and the insert would be refused.
  overrides.erase({item, list, at});
  auto it = overrides.upper_bound({item, list, at});
  while (it != overrides.end() && std::get<0>(it->first) == item && std::get<1>(it->first) == list) {
    // The iterator steps on before its node is taken out, since extracting makes an iterator to
    // that element invalid. Going upwards keeps the key below free: after removing index 0, 1
    // becomes 0 and then 2 becomes 1.
    auto node = overrides.extract(it++);
    std::get<2>(node.key()) -= 1;
    overrides.insert(std::move(node));
  }
}

}  // namespace ziz::game
