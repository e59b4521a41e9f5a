/*
 * Shows a face on an actor's screen and remembers it per actor.
 */
#include "ziz/game/functions/securitron_faces.hpp"

#include <utility>

#include "ziz/game/functions/visual_functions.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

void set_securitron_expression(Game& game, FormId actor, std::string face) {
  // Must come first: the next statement moves face away.
  swap_texture_of(game, actor, "screen01:0", face);
  game.securitron_faces.insert_or_assign(actor, std::move(face));
}

}  // namespace ziz::game
