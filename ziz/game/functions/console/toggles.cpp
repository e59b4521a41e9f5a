/*
 * Holds the table that ties console toggle names to their handlers. A toggling handler appends a
 * numeric code to the game's toggle requests, and some also flip a flag in the game. Each of them
 * answers 0, so the result does not tell the new state.
 */
#include "ziz/game/functions/console/toggles.hpp"

#include "ziz/base/ascii.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

// A toggle leaves its code for the embedding host, which switches what it
// draws or simulates; the few the game's own rules read also flip a flag.
template <std::uint8_t CODE>
CallResult request(Game& game, const ScriptCall&, CallArgs) {
  // Codes are appended without an on or off state, so toggling twice leaves two entries; whoever
  // reads them must count each one.
  game.toggle_requests.push_back(CODE);
  return CallValue::num(0);
}

// The flag is a template argument, so each instance has the plain handler signature and needs no
// stored state.
template <std::uint8_t CODE, bool GameActors::*FLAG>
CallResult flip(Game& game, const ScriptCall&, CallArgs) {
  game.toggle_requests.push_back(CODE);
  game.*FLAG = !(game.*FLAG);
  return CallValue::num(0);
}

CallResult toggle_scripts(Game& game, const ScriptCall&, CallArgs) {
  game.toggle_requests.push_back(4);
  game.scripts_off = !game.scripts_off;
  return CallValue::num(0);
}

CallResult is_actors_ai_off(Game& game, const ScriptCall& call, CallArgs) {
  // The reference is required even when the global flag alone would settle the answer.
  const FormId ref = ZIZ_TRY(required_calling_ref(call));
  if (game.actors_ai_off) return CallValue::num(1);
  // Looked up with find so that a question adds no entry; a reference without one counts as having
  // its AI on.
  auto it = game.extra.find(ref);
  return CallValue::yes_no(it != game.extra.end() && it->second.ai_off);
}

constexpr FunctionImpl handled(FunctionHandler h) { return FunctionImpl{ImplKind::Native, h, {}}; }

}  // namespace

// Codes are not positions: ToggleSky is the eighth entry but sends 6. A new entry also needs the
// array's size raised.
const std::array<ConsoleToggle, 16> CONSOLE_TOGGLES{{
    {"ToggleCollision", handled(request<0>)},
    {"ToggleActorsAI", handled(flip<1, &GameActors::actors_ai_off>)},
    {"IsActorsAIOff", handled(is_actors_ai_off)},
    {"ToggleDetection", handled(flip<2, &GameActors::detection_off>)},
    {"ToggleGodMode", handled(flip<3, &GameActors::god_mode>)},
    {"ToggleScripts", handled(toggle_scripts)},
    {"ToggleGrass", handled(request<5>)},
    {"ToggleSky", handled(request<6>)},
    {"ToggleWaterSystem", handled(request<7>)},
    {"ToggleTrees", handled(request<8>)},
    {"ToggleLeaves", handled(request<9>)},
    {"ToggleLODLand", handled(request<10>)},
    {"ToggleNavmesh", handled(request<11>)},
    {"ToggleLookIK", handled(request<13>)},
    {"ToggleEmotions", handled(request<14>)},
    {"ToggleWireframe",
     FunctionImpl{ImplKind::Recorded, nullptr,
                  "rendering (wireframe: the renderer does not ask the GPU for its line mode)"}},
}};

// The pointer leads into the constant table, so callers may keep it.
const ConsoleToggle* console_toggle_by_name(std::string_view name) {
  for (const ConsoleToggle& t : CONSOLE_TOGGLES)
    if (iequals(t.name, name)) return &t;
  return nullptr;
}

}  // namespace ziz::game
