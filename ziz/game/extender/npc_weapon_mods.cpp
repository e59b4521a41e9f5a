#include "ziz/game/extender/npc_weapon_mods.hpp"

namespace ziz::game {

std::uint8_t actor_leveled_pick(Game& /*game*/, FormId /*actor*/) { return 0; }

}  // namespace ziz::game
