#pragma once
// The JohnnyGuitar form-event handlers, which fire on deaths, quest and
// challenge completions.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Form-event handler kinds.
inline constexpr std::uint8_t FORM_EVENT_DIED = 1;
inline constexpr std::uint8_t FORM_EVENT_QUEST_COMPLETED = 2;
inline constexpr std::uint8_t FORM_EVENT_CHALLENGE_COMPLETED = 3;

// Runs the form-event handlers of the kind that accept the form, each with
// the form; one that fails does not stop the others.
void run_form_event_handlers(Game& game, std::uint8_t kind, FormId form);

}  // namespace ziz::game
