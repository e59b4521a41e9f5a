#pragma once
// Which voice speaks a character's lines.

#include <cstdint>
#include <optional>

#include "ziz/game/data/identity.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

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
