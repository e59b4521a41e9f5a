/*
 * Writes the state through the game's own JSON shape and returns an owned copy.
 */
#include "testing/sim_state_text.hpp"

#include "ziz/game/json/out.hpp"
#include "ziz/game/json/world_shape.hpp"

namespace ziz::testing {

std::string sim_state_text(const sim::SimState& state) {
  game::JsonOut o;
  game::shape::Rec::put(o, state);
  return std::string(o.view());
}

}  // namespace ziz::testing
