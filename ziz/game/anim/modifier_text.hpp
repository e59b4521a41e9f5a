#pragma once
// A list of named signed amounts as one line of text, such as the
// actor-value changes an extender command reports: "Strength +2, Luck -1".

#include <span>
#include <string>

namespace ziz::game {

struct ModifierText {
  std::string name;
  double amount = 0;  // its absolute value is written
  bool negative = false;
  friend bool operator==(const ModifierText&, const ModifierText&) = default;
};

// The sign comes from `negative`, the number from the rounded amount.
std::string format_modifier_list(std::span<const ModifierText> items);

}  // namespace ziz::game
