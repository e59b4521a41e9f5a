#pragma once
// The function families: each exports the (opcode, handler) bindings of the
// built-in functions it carries out, and the registry's index is built from
// the list below. The families of the folders above come from their own list
// (the actors folder's `actor_function_families`), handed over at start-up
// (registry_services.hpp).

#include <cstdint>
#include <span>
#include <string_view>

#include "ziz/game/functions/registry.hpp"

namespace ziz::snap {
struct WorldData;
}

namespace ziz::game {

using FormId = std::uint32_t;

// Every family of the game library, this folder's and the other folders'.
std::span<const FunctionFamily> function_families();

// This folder's families.
FunctionFamily actor_queries();
FunctionFamily animation_functions();
FunctionFamily camera_functions();
FunctionFamily combat_functions();
FunctionFamily conversation_functions();
FunctionFamily crime_functions();
FunctionFamily menu_functions();
FunctionFamily message_functions();
FunctionFamily player_functions();
FunctionFamily radio_functions();
FunctionFamily request_functions();
FunctionFamily rest_functions();
FunctionFamily time_functions();
FunctionFamily vats_functions();
FunctionFamily visual_functions();
FunctionFamily weather_functions();
FunctionFamily world_edit_functions();
FunctionFamily world_routines();

// Whether the cell lies in a worldspace (an interior lies in none).
bool is_exterior_cell(const snap::WorldData& world, FormId cell);

}  // namespace ziz::game
