#pragma once
// Counting what a reference holds, item values and quest-object marks,
// and the form-type numbers of item records.

#include <cstdint>
#include <optional>

#include "ziz/game/data/form_lookups.hpp"
#include "ziz/game/functions/registry.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::game {


// GetItemCount, GetContainerInventoryCount, SetItemValue and SetQuestObject.
FunctionFamily item_count_functions();

}  // namespace ziz::game
