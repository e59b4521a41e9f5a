#pragma once
// Table entry 16: the JohnnyGuitar note commands. They read and change
// NOTE data (type, sound, speaker, topic, image, quests) and whether a
// note counts as read; every change is an edited copy kept for the
// running game only.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"
#include "ziz/snap/gamedata/messages.hpp"

namespace ziz::game {

// The note as the game sees it now: the edited copy, else the game data's
// record; none for an id that names no note.
const snap::NoteData* note_data(const Game& game, FormId note);

script::CommandResult note_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> note_command_list();
extern const CommandNames NOTE_COMMAND_NAMES;

}  // namespace ziz::game
