#pragma once
// The script functions on form lists, over the lists the running game holds.

#include "ziz/game/data/form_lists.hpp"
#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

// IsInList and AddFormToFormList.
FunctionFamily form_list_functions();

}  // namespace ziz::game
