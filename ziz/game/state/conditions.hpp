#pragma once
// Condition lists of packages, perks, quest stages, effects, dialogue and
// message buttons, evaluated against the live game.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ziz/snap/gamedata/conditions.hpp"

namespace ziz::snap {
struct GameData;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

struct ConditionResult {
  std::optional<FormId> reference;  // the run-on reference used
  double value = 0;                 // the function's value
  double comparand = 0;
  bool passed = false;
  bool or_next = false;
};

// The right-hand side of a condition: its number, or the global's value in
// the world (0 for no global or one no plugin defines).
double comparand_of(const Game& game, const snap::Operand& operand);

// One result per condition, in list order; callers combine them. The
// target is the game's condition target for the length of the evaluation.
std::vector<ConditionResult> evaluate_conditions(Game& game, std::span<const snap::Condition> conditions,
                                                 std::optional<FormId> subject, std::optional<FormId> target,
                                                 const std::string& label);

// A condition's function value for the run-on reference.
double condition_value(Game& game, const snap::Condition& condition, std::optional<FormId> run_on,
                       const std::string& label);

// OR-groups (a condition with its OR flag joins the next one) must each
// hold a passing member.
bool conditions_pass(std::span<const ConditionResult> results);

// The load order's GREETING topic: the dialogue topic of that editor id.
std::optional<FormId> greeting_topic(const snap::GameData& data);

// The buttons of a message to hide for the player: those whose conditions fail.
std::vector<std::uint32_t> message_hidden_buttons(Game& game, FormId message, std::optional<FormId> target);

}  // namespace ziz::game
