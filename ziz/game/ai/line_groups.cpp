/*
 * Finds a topic's hold-back group by scanning a small fixed table of names.
 */
#include "ziz/game/ai/line_groups.hpp"

#include <array>
#include <utility>

namespace ziz::game {

std::string line_group(std::string_view topic) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> GROUPS{{
      {"LostIdle", "idle"},
      {"AlertIdle", "idle"},
      {"LostToCombat", "to combat"},
      {"AlertToCombat", "to combat"},
      {"NormalToCombat", "to combat"},
      {"LostToNormal", "to normal"},
      {"AlertToNormal", "to normal"},
      {"CombatToNormal", "to normal"},
  }};
  for (const auto& [name, group] : GROUPS)
    if (name == topic) return std::string(group);
  // Matching is exact, so a topic in different letter case, or an empty one, also falls through
  // and forms its own group.
  return std::string(topic);
}

}  // namespace ziz::game
