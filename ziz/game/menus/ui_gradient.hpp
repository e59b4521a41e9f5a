#pragma once
// Timed changes of one tile trait: a number moving between two values by one
// of seven curves, or a text revealed (or hidden) character by character.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ziz/script/vm/value.hpp"
#include "ziz/ui/tree.hpp"

namespace ziz::game {

struct Game;

struct UiGradient {
  std::optional<std::pair<std::string, ui::TraitValue>> source;
  std::string trait_name;
  bool is_text = false;
  std::uint8_t mode = 0;
  bool hide = false;
  double end_value = 0;
  std::optional<double> start_value;  // taken from the trait when first applied
  std::string text;
  double duration = 0;
  double elapsed = 0;
  double delay = 0;  // pending while above 0
  ui::TileId tile;
  std::uint8_t family = 0;  // 0 "setuifloatgradual", 1 the cache commands and text reveals
  bool locks_trait = false;
  bool no_overlap = false;
  friend bool operator==(const UiGradient&, const UiGradient&) = default;
};

using UiGradients = std::vector<UiGradient>;

// (value, finished)
std::pair<double, bool> gradient_value_at(double a, double b, std::uint8_t mode, double duration, double elapsed);
std::pair<std::string, bool> revealed_text_at(std::string_view text, std::uint8_t mode, bool hide, double duration,
                                              double elapsed);

void start_gradient(UiGradients& list, ui::Ui& ui, UiGradient gradient);
void remove_gradients(UiGradients& list, std::uint8_t family, ui::TileId tile, std::string_view name);
bool has_locking_gradient(const UiGradients& list, std::uint8_t family, ui::TileId tile, std::string_view name);
const UiGradient* find_running_gradient(const UiGradients& list, std::uint8_t family, ui::TileId tile,
                                        std::string_view name);
bool tile_has_running_gradient(const UiGradients& list, ui::TileId tile);
std::optional<UiGradient> running_gradient_at_path(Game& game, std::string_view path);
double gradient_mode_value(const std::optional<UiGradient>& gradient);

bool set_float_gradual(Game& game, std::uint8_t family, ui::TileId tile, std::string_view name,
                       std::span<const script::ScriptValue> args);
void set_string_reveal(Game& game, ui::TileId tile, std::string_view name, std::span<const script::ScriptValue> args);
bool set_gradual_delay(Game& game, ui::TileId tile, std::string_view name, std::span<const script::ScriptValue> args);

}  // namespace ziz::game
