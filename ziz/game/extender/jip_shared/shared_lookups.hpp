#pragma once
// Small lookups of the companion, item-reference and lighting commands: a
// form-list argument, a point from three arguments, an inventory's items and
// their condition, a reference's centre, and the light level at a point.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "ziz/script/vm/value.hpp"

namespace ziz::snap {
struct GameData;
}
namespace ziz::sim {
struct Inventory;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// A form value (tag 1) whose record type is FLST.
bool value_is_form_list(std::uint32_t tag, FormId id, const snap::GameData& data);

// The condition of the item's first stack: its own, else full (1.0); none
// without the item.
std::optional<float> item_condition(FormId item, const sim::Inventory& inventory);

// The reference's position moved to the middle of its base's bounds; none
// when the world has no such reference.
std::optional<std::array<float, 3>> reference_center(Game& game, FormId reference);

// Puts the reference in the cell (the exterior cell of the cell's
// worldspace that holds the position when there is one; no cell: nowhere)
// at the position and rotation (the player keeps his), with the moved-
// reference bookkeeping of a move but no game event. False when the world
// has no such reference, or the place is one the save cannot write.
bool set_ref_placement(Game& game, FormId reference, std::optional<FormId> cell, const std::array<float, 3>& pos,
                       const std::array<float, 3>& rot);

// The lights about a point, with the two base levels (the first taken when
// the selector is 1).
struct LightSource {
  float x = 0, y = 0, z = 0, radius = 0, strength = 0;
};
struct LightState {
  std::vector<LightSource> lights;
  std::uint8_t selector = 0;
  std::array<double, 2> base_levels{};
};
struct LightAmount {
  double clamped = 0;  // the raw level held to 0..100
  double raw = 0;
  friend bool operator==(const LightAmount&, const LightAmount&) = default;
};
LightAmount light_amount_at(const LightState& state, const std::array<float, 3>& point);

}  // namespace ziz::game
