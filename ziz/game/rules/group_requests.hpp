#pragma once
// Requests to play an animation group on a reference: PlayGroup and its
// extender variants, the animation sequences, and the open and close
// animations of objects. The game logic animates nothing; it keeps what
// was asked for, reports it and raises JIP LN's "playgroup" event.

#include <cstdint>
#include <optional>
#include <string>

#include "ziz/game/state/anim_group_requests.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Never fails: any reference and any group code are taken as given.
void play_anim_group(Game& game, AnimGroupRequest request);

}  // namespace ziz::game
