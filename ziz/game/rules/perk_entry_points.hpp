#pragma once
// Perk entry points: a computation names an entry point and starts from
// its own value; every perk effect of the actor on that entry point whose
// conditions hold changes the value, in a fixed order.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The perks the actor has with their ranks: the player's map, another
// actor's entry (living teammates also get the teammate perks at rank 1).
std::vector<std::pair<FormId, std::uint8_t>> actor_perks(const Game& game, FormId actor);

struct EntryPointSteps {
  double value = 0;
  std::vector<std::pair<double, FormId>> steps;  // value after each step, and its perk
};

// `subjects[i]` is the subject of condition tab i + 1; `target` that of tab 0.
EntryPointSteps perk_entry_point_value(Game& game, FormId actor, std::uint8_t entry_point,
                                       const std::vector<std::optional<FormId>>& subjects,
                                       std::optional<FormId> target, double start);

}  // namespace ziz::game
