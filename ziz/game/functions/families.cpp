/*
 * Joins this folder's families and those handed over through registry_services into one list,
 * built on the first call and shared by later ones.
 */
#include "ziz/game/functions/families.hpp"

#include <vector>

#include "ziz/game/functions/registry_services.hpp"

namespace ziz::game {

std::span<const FunctionFamily> function_families() {
  static const std::vector<FunctionFamily> all = [] {
    std::vector<FunctionFamily> v{
        actor_queries(), animation_functions(), camera_functions(), combat_functions(), conversation_functions(), crime_functions(), menu_functions(), message_functions(), player_functions(), radio_functions(),
        request_functions(), rest_functions(), time_functions(),   vats_functions(),
        visual_functions(), weather_functions(), world_edit_functions(), world_routines(),
    };
    // Read just once, so the services must be in place before the first call; families handed over
    // afterwards don't join the list.
    for (FunctionFamily f : registry_services().upper_families()) v.push_back(f);
    return v;
  }();
  return all;
}

}  // namespace ziz::game
