#pragma once
// What the second iteration module's commands record for the host: gesture
// requests, the dialogue menu's overrides, the new-game
// and collision-primitive flags, and the barter filter. None of it is saved.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

struct GestureEntry {
  std::string kind;  // "shake", "tilt" or "nod"
  double amplitude = 0;
  double duration = 0;
  double third = 0;
  double start = 0;  // game seconds
  friend bool operator==(const GestureEntry&, const GestureEntry&) = default;
};

struct BarterFilter {
  FormId list = 0;
  bool whitelist = false;
  friend bool operator==(const BarterFilter&, const BarterFilter&) = default;
};

inline constexpr std::size_t MAX_GESTURES = 32;
inline constexpr std::size_t MAX_EXTRA_TOPIC_ENTRIES = 16;
inline constexpr std::size_t MAX_HIDDEN_TOPICS = 32;
inline constexpr std::size_t MAX_TOPIC_ORDERS = 32;

struct Itr2State {
  std::map<FormId, GestureEntry> gestures;  // by actor
  // The host sets this while its dialogue menu may take entries.
  bool dialogue_menu_open = false;
  std::vector<FormId> hidden_topics;
  std::vector<std::pair<FormId, std::int64_t>> topic_orders;
  bool new_game_requested = false;
  bool show_primitives = false;
  std::optional<BarterFilter> barter_filter;
  friend bool operator==(const Itr2State&, const Itr2State&) = default;
};

// The module's state in a game, made on first use.
Itr2State& itr2_state(Game& game);

}  // namespace ziz::game
