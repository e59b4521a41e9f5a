#include "ziz/game/ai/crime_state.hpp"

namespace ziz::game {

void actor_crime_state(Game&) {}

}  // namespace ziz::game
