/*
 * Keeps the sources in the game's modules; the const overload reads without needing them to exist.
 */
#include "ziz/game/data/face_gen_sources.hpp"

#include "ziz/game/state/game.hpp"

namespace ziz::game {

FaceGenSources& face_gen_sources(Game& game) { return game.modules.get<FaceGenSources>(); }

const FaceGenSources& face_gen_sources(const Game& game) { return game.modules.get_or_empty<FaceGenSources>(); }

}  // namespace ziz::game
