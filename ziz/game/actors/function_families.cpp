#include "ziz/game/actors/function_families.hpp"

#include <array>

#include "ziz/game/actors/enable_state.hpp"
#include "ziz/game/actors/faction_functions.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/actors/item_counts.hpp"
#include "ziz/game/actors/reference_cells.hpp"
#include "ziz/game/actors/reference_functions.hpp"
#include "ziz/game/actors/value_functions.hpp"

namespace ziz::game {

// Each family of this folder adds its table here as it is built.
std::span<const FunctionFamily> actor_function_families() {
  static const std::array families{actor_value_functions(), faction_functions(), form_list_functions(), reference_identity_functions(),
                                     item_count_functions(), reference_cell_functions(),
                                     enable_functions()};
  return families;
}

}  // namespace ziz::game
