#pragma once
// Perk entry points: a computation names an entry point and starts from its
// own value; every entry-point effect of the actor's perks that hooks it and
// whose conditions hold changes the value, in the order of their priority.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "ziz/snap/gamedata/perks.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The perks an actor has with their ranks: the player's in id order; another
// actor's own, plus the teammate perks at rank 1 while it is a living teammate.
std::vector<std::pair<FormId, std::uint8_t>> actor_perks(const Game& game, FormId actor);

// One effect that applies, as the perk record gives it.
struct AppliedPerkEffect {
  FormId perk = 0;
  snap::PerkEntryPoint effect;
  std::uint8_t rank_index = 0;
  std::uint8_t priority = 0;
};

// Element i of `subjects` is the subject of condition tab i + 1; `target`
// goes with tab 0.
using PerkSubjects = std::span<const std::optional<FormId>>;

// The effects of the entry point that apply to the actor, in the order they
// act.
std::vector<AppliedPerkEffect> apply_perk_entry_points(Game& game, FormId actor, std::uint8_t entry_point,
                                                       PerkSubjects subjects, std::optional<FormId> target);

struct PerkValue {
  double value = 0;
  std::vector<std::pair<double, FormId>> steps;  // the value after each step, and its perk
};
PerkValue perk_entry_point_value(Game& game, FormId actor, std::uint8_t entry_point, PerkSubjects subjects,
                                 std::optional<FormId> target, double start);

// `perk_entry_point_value` without subjects or target; each step's perk is
// noted with the entry point.
double entry_point_value_noting_perks(Game& game, std::vector<std::pair<FormId, std::uint8_t>>& noted,
                                      FormId actor, std::uint8_t entry_point, double start);

}  // namespace ziz::game
