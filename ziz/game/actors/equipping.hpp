#pragma once
// EquipItem, UnequipItem and GetEquipped, with the script locks they set on
// a reference's equipment.

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

FunctionFamily equipping_functions();

}  // namespace ziz::game
