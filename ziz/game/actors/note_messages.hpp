#pragma once
// The messages of the notes AddNote gave, queued for the HUD's corner until
// a script clears the message queue. Not saved.

#include <cstdint>
#include <vector>

namespace ziz::game {

struct NoteMessages {
  std::vector<std::uint32_t> pending_note_messages;
  friend bool operator==(const NoteMessages&, const NoteMessages&) = default;
};

struct Game;
// The queue in a game, made on first use.
NoteMessages& note_messages(Game& game);

}  // namespace ziz::game
