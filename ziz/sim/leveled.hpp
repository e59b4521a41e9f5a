#pragma once
// Leveled item lists turned into concrete items. Every choice draws 32-bit
// words from the world's generator, in a fixed order that saved games rely on.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "ziz/base/chacha.hpp"
#include "ziz/sim/world/world.hpp"

namespace ziz::sim {

// Each-count lists roll at most this many times per resolution.
inline constexpr std::int32_t LEVELED_ROLL_CAP = 10000;
// One resolution visits at most this many entries and rolls: lists that
// each give all their entries, or roll many times, multiply down every level
// of nesting, and a few such levels would fill the memory.
inline constexpr std::uint32_t LEVELED_WORK_LIMIT = 1'000'000;

// A uniform integer below `n` (n >= 1): words at or above the last whole
// multiple of n are thrown away. Even n = 1 takes a word.
std::uint32_t uniform_below(ChaCha8& rng, std::uint32_t n);
inline std::uint32_t percent_roll(ChaCha8& rng) { return uniform_below(rng, 100); }

// What resolution reads of the world.
struct LeveledContext {
  const World& world;  // its globals, which a chance of none may name
  const snap::SimData& sim;
  const std::map<FormId, std::vector<LeveledEntry>>& added;
  const std::map<FormId, LeveledList>& overrides;

  static LeveledContext of(const World& w) {
    return {w, *w.sim, w.leveled_added, w.leveled_overrides};
  }
};

LeveledList leveled_list_from(const snap::BaseLeveled& l);
// The entries a roll picks among at `level`, in list order: with all levels,
// every entry not above it; otherwise those of the highest such level.
std::vector<const LeveledEntry*> leveled_candidates(std::span<const LeveledEntry* const> entries,
                                                    std::uint16_t level, bool all_levels);
bool is_leveled_list(const snap::SimData& sim, FormId form);
// The effective list of a form: the world's replacement, else the plugin list.
std::optional<LeveledList> leveled_list_of(const World& w, FormId form);

// Appends what `form` resolves to; on too deep a nesting gives the list
// reached at depth 32, and the list being resolved once the resolution has
// visited `LEVELED_WORK_LIMIT` entries and rolls, which callers report as
// the nesting error (what was appended stays; callers drop it).
std::optional<FormId> resolve_leveled(const LeveledContext& ctx, FormId form, std::int32_t count,
                                      std::int32_t multiplier, std::optional<float> condition,
                                      std::uint16_t level, ChaCha8& rng,
                                      std::vector<ItemEntry>& out, std::uint32_t depth);
SimResult<std::vector<ItemEntry>> resolve_leveled_items(World& w, FormId form, std::uint16_t level);

// A base's own contents: the world's replacement, else a container's or an actor's list.
std::optional<std::vector<ItemEntry>> base_contents(const World& w, FormId base);
SimResult<std::optional<Inventory>> container_contents(World& w, FormId base, std::uint16_t level);
// Appends an entry of the item to a copy of the base's own contents and keeps
// the copy as the base's replacement; a health below 1 is the entry's
// condition. An entry already there for the item stays as it is; a base
// without contents gets no copy.
void base_container_add_item(World& w, FormId base, FormId item, std::int32_t count, float health);

// Passes clone aliases and item bases; `NotInventoryItem` for other known forms.
SimResult<void> inventory_item_check(const World& w, FormId item);
SimResult<void> add_to_leveled_list(World& w, FormId list, const LeveledEntry& entry);

struct DeathItemsGiven {
  std::uint16_t level = 0;
  std::vector<std::pair<FormId, std::int32_t>> items;
  friend bool operator==(const DeathItemsGiven&, const DeathItemsGiven&) = default;
};
// Gives the items now to a live actor; records them for a placed one.
SimResult<std::optional<DeathItemsGiven>> add_death_item(World& w, FormId actor, FormId item);

}  // namespace ziz::sim
