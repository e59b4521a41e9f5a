/*
 * Checks at compile time that each variant's CODE equals its place in the union, which code()
 * relies on, and defines GameEvent's copy, move, destroy and compare operations.
 */
#include "ziz/game/state/game_events.hpp"

#include <utility>

namespace ziz::game {

namespace {

// A variant's position in the union is its kind code.
template <std::size_t... I>
constexpr bool codes_are_positions(std::index_sequence<I...>) {
  return ((std::variant_alternative_t<I, GameEvent::V>::CODE == I) && ...);
}
// Without this, a variant added past KINDS would escape the check below, which walks only KINDS
// positions.
static_assert(std::variant_size_v<GameEvent::V> == GameEvent::KINDS);
static_assert(codes_are_positions(std::make_index_sequence<GameEvent::KINDS>{}));

}  // namespace

GameEvent::GameEvent(const GameEvent&) = default;
GameEvent::GameEvent(GameEvent&&) noexcept = default;
GameEvent& GameEvent::operator=(const GameEvent&) = default;
GameEvent& GameEvent::operator=(GameEvent&&) noexcept = default;
GameEvent::~GameEvent() = default;
bool operator==(const GameEvent& a, const GameEvent& b) { return a.v == b.v; }

}  // namespace ziz::game
