#pragma once
// Which voice speaks a character's lines.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The player's voice: the game's default voice object for the player's sex,
// the child's one for a player of a child race when the game has one.
std::optional<FormId> player_voice_type(const Game& game);

// Who voices a speaker's line: a talking activator names the actor that
// speaks through it (a substitute); anyone else speaks for itself.
struct LineVoice {
  FormId speaker = 0;
  bool substitute = false;
  std::optional<FormId> voice_type;
  friend bool operator==(const LineVoice&, const LineVoice&) = default;
};
LineVoice npc_voice_type(const Game& game, FormId speaker);

}  // namespace ziz::game
