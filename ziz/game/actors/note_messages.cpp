#include "ziz/game/actors/note_messages.hpp"

#include "ziz/game/state/game.hpp"

namespace ziz::game {

NoteMessages& note_messages(Game& game) { return game.modules.get<NoteMessages>(); }

const NoteMessages& note_messages(const Game& game) { return game.modules.get_or_empty<NoteMessages>(); }

}  // namespace ziz::game
