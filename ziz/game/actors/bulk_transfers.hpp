#pragma once
// Whole inventories emptied or moved (RemoveAllItems, RemoveAllTypedItems),
// rebuilt from the base container (ResetInventory), and entries added to
// leveled item lists (AddItemToLeveledList).

#include <cstdint>
#include <optional>
#include <vector>

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

struct TypedMoveRequest {
  std::vector<FormId> exceptions;  // never moved
  std::optional<FormId> target;    // none: the items are only removed
  std::int32_t type = -1;          // a form type number; 0 moves nothing, -1 every type
  bool keep_owner = false;
  bool hidden = false;
  bool include_player_quest_items = false;
  bool include_held_back = false;
};

// Moves the source's items of the request's type, item by item in id order.
// The target is checked before an item leaves the source, so that a target
// that cannot take it leaves it where it was; items moved before a failure
// stay moved.
Result<void> move_typed_items(Game& game, FormId source, const TypedMoveRequest& request);

FunctionFamily bulk_transfer_functions();

}  // namespace ziz::game
