#pragma once
// Requests to play an animation group on a reference: PlayGroup and its
// extender variants, the animation sequences, and the open and close
// animations of objects. The game logic animates nothing; it keeps what
// was asked for, reports it and raises JIP LN's "playgroup" event.

#include <cstdint>
#include <optional>
#include <string>

#include "ziz/base/result.hpp"
#include "ziz/game/state/anim_group_requests.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Never fails: any reference and any group code are taken as given.
void play_anim_group(Game& game, AnimGroupRequest request);

// SetOpenState and the toggle of an activated activator: stores the wanted
// open state and answers whether it changed. An animated activator plays
// its "Open" or "Close" group on a change; doors and containers play
// nothing here. The error is the world's text for a reference without live
// state.
Result<bool> play_open_close_anim(Game& game, FormId reference, bool open);

}  // namespace ziz::game
