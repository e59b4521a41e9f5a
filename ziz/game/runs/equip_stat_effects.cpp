/*
 * Reports success for every actor and item, leaving the game untouched.
 */
#include "ziz/game/runs/equip_stat_effects.hpp"

namespace ziz::game {

Result<void> equip_stat_effects(Game&, FormId, FormId) { return {}; }

}  // namespace ziz::game
