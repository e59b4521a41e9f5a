#pragma once
// Timed changes of one tile trait: a number moving between two values by one
// of seven curves, or a text revealed (or hidden) character by character.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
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

// The gradients in the order they were started, indexed by key (family,
// tile, trait name ignoring ASCII case), so that starting, stopping or finding
// one costs the gradients of its own key and not the whole list.
class UiGradients {
 public:
  std::size_t size() const { return live_; }
  bool empty() const { return live_ == 0; }
  // The i-th gradient in start order (a walk of the list).
  const UiGradient& operator[](std::size_t i) const;
  template <class F>
  bool any_of(F&& f) const {
    for (const std::optional<UiGradient>& g : slots_)
      if (g && f(*g)) return true;
    return false;
  }

  void push_back(UiGradient g);
  // The gradients of one key, in start order.
  std::vector<const UiGradient*> of_key(std::uint8_t family, ui::TileId tile, std::string_view name) const;
  // Removes the gradients of one key for which `drop` holds; the others keep their order.
  template <class F>
  void erase_of_key_if(std::uint8_t family, ui::TileId tile, std::string_view name, F&& drop) {
    auto it = by_key_.find(key(family, tile, name));
    if (it == by_key_.end()) return;
    std::erase_if(it->second, [&](std::size_t slot) {
      if (!drop(*slots_[slot])) return false;
      slots_[slot].reset();
      --live_;
      return true;
    });
    if (it->second.empty()) by_key_.erase(it);
    if (slots_.size() > 64 && live_ < slots_.size() / 2) compact();
  }

 private:
  using Key = std::tuple<std::uint8_t, ui::TileId, std::string>;
  static Key key(std::uint8_t family, ui::TileId tile, std::string_view name);
  void compact();

  std::vector<std::optional<UiGradient>> slots_;  // removed ones are empty until compacted
  std::map<Key, std::vector<std::size_t>> by_key_;
  std::size_t live_ = 0;
};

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
