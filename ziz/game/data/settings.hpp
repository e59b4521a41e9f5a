#pragma once
// Game settings as the combat rules read them.

#include <optional>
#include <string_view>

namespace ziz::game {

struct Game;

// A float setting as its f32 value, an integer setting through f32; text,
// bytes and a missing setting give none.
std::optional<double> numeric_setting(const Game& game, std::string_view name);

inline double setting_or(const Game& game, std::string_view name, double fallback) {
  return numeric_setting(game, name).value_or(fallback);
}

}  // namespace ziz::game
