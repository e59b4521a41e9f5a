#pragma once
// Counting what a reference holds, item values and quest-object marks,
// and the form-type numbers of item records.

#include <cstdint>
#include <optional>

#include "ziz/game/functions/registry.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::game {

// The form-type number of an item record's signature; none for a record
// that is no inventory item.
std::optional<std::uint8_t> form_type_of_signature(const snap::Signature& signature);

// GetItemCount, GetContainerInventoryCount, SetItemValue and SetQuestObject.
FunctionFamily item_count_functions();

}  // namespace ziz::game
