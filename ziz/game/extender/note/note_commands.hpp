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

script::CommandResult note_commands(Game& game, const CommandContext& context, std::string_view name,
                                    bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                    std::span<const script::ScriptValue> args);

inline constexpr CommandNames NOTE_COMMAND_NAMES{
    "\x0b" "getnoteread" "\x0b" "setnoteread" "\x0b" "getnotetype" "\x0b" "setnotetype"
    "\x0c" "getnotesound" "\x0c" "setnotesound" "\x0e" "getnotespeaker" "\x0e" "setnotespeaker"
    "\x0c" "getnotetopic" "\x0c" "setnotetopic" "\x0c" "getnoteimage" "\x0c" "setnoteimage"
    "\x10" "getnotequestlist" "\x0c" "addnotequest" "\x0f" "removenotequest"};
static_assert(NOTE_COMMAND_NAMES.well_formed());

}  // namespace ziz::game
