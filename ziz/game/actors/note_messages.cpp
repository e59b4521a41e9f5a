/*
 * Looks up the note queue among the game's modules by its type.
 */
#include "ziz/game/actors/note_messages.hpp"

#include "ziz/game/state/game.hpp"

namespace ziz::game {

NoteMessages& note_messages(Game& game) { return game.modules.get<NoteMessages>(); }

}  // namespace ziz::game
