/*
 * Gathers the function families into one list that callers read as a span. Each entry comes from a
 * call to the family's own function, so adding a family takes an include and an entry here. The
 * tables themselves stay in the files that define the handlers.
 */
#include "ziz/game/actors/function_families.hpp"

#include <array>

#include "ziz/game/actors/bulk_transfers.hpp"
#include "ziz/game/actors/companions.hpp"
#include "ziz/game/actors/destruction_functions.hpp"
#include "ziz/game/actors/enable_state.hpp"
#include "ziz/game/actors/equipping.hpp"
#include "ziz/game/actors/experience_functions.hpp"
#include "ziz/game/actors/fight_functions.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/actors/furniture_functions.hpp"
#include "ziz/game/actors/identity_functions.hpp"
#include "ziz/game/actors/item_changes.hpp"
#include "ziz/game/actors/item_counts.hpp"
#include "ziz/game/actors/life_death.hpp"
#include "ziz/game/actors/map_marker_functions.hpp"
#include "ziz/game/actors/ownership_functions.hpp"
#include "ziz/game/actors/package_functions.hpp"
#include "ziz/game/actors/perk_functions.hpp"
#include "ziz/game/actors/player_record_functions.hpp"
#include "ziz/game/actors/positions.hpp"
#include "ziz/game/actors/quest_functions.hpp"
#include "ziz/game/actors/reference_creation.hpp"
#include "ziz/game/actors/reference_functions.hpp"
#include "ziz/game/actors/reputation.hpp"
#include "ziz/game/actors/spell_functions.hpp"
#include "ziz/game/actors/value_functions.hpp"
#include "ziz/game/actors/weapon_condition.hpp"
#include "ziz/game/actors/weapon_out_functions.hpp"
#include "ziz/game/functions/faction_functions.hpp"
#include "ziz/game/functions/locks.hpp"
#include "ziz/game/functions/object_queries.hpp"
#include "ziz/game/functions/reference_cells.hpp"

namespace ziz::game {

// Each family of this folder adds its table here as it is built.
std::span<const FunctionFamily> actor_function_families() {
  // Static because the returned span only points at this array: a local one would be gone when the
  // function returns. It is filled on the first call, and later calls return the same entries. The
  // element type and the length are deduced from the entries, so there is no count to keep up to
  // date, but each entry must have the same type, FunctionFamily.
  static const std::array families{
      actor_value_functions(),  faction_functions(),        form_list_functions(),     reference_identity_functions(),
      item_count_functions(),   reference_cell_functions(), enable_functions(),        reputation_functions(),
      item_change_functions(),  bulk_transfer_functions(),  lock_functions(),          weapon_condition_functions(),
      identity_functions(),     object_query_functions(),   position_functions(),      equipping_functions(),
      life_death_functions(),   companion_functions(),      quest_functions(),         reference_creation_functions(),
      map_marker_functions(),   perk_functions(),           experience_functions(),    ownership_functions(),
      destruction_functions(),  player_record_functions(),  fight_functions(),
      spell_functions(),        package_functions(),        furniture_functions(),
      weapon_out_functions(),
  };
  // The array converts to a span over its elements; nothing is copied, and the const elements keep
  // callers from changing the list.
  return families;
}

}  // namespace ziz::game
