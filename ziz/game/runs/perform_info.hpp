#pragma once
// The one place where a chosen dialogue info takes effect: the speaker says it.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

enum class InfoMode : std::uint8_t { Plain = 0, SayTo = 1, Greeting = 2, Conversation = 3 };

// Cuts the speaker's own line and the competing lines through the same
// partner, books the info as said, records the new line with its length,
// plays the idles, runs the info's result scripts and raises its events.
// An info the dialogue code does not know changes nothing.
void perform_info(Game& game, FormId speaker, std::optional<FormId> target, FormId topic, FormId info, InfoMode mode,
                  std::uint32_t conversation, std::optional<FormId> through);

}  // namespace ziz::game
