#pragma once
// Conversations: the one conversation with the player, opened by its
// greeting, and conversations between two actors, opened by a line of the
// HELLO topic. Both check that the speakers can talk, choose the opening
// line and record it in the game state.

#include <cstdint>
#include <optional>

#include "ziz/base/result.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Starts the conversation with the player: the speaker's line of the topic,
// else of GREETING, is performed as its greeting. A refusal changes nothing.
Result<FormId> start_conversation(Game& game, FormId speaker, std::optional<FormId> topic);

// Starts a conversation between two actors with the speaker's line of the
// topic, else of HELLO, addressed to the listener.
Result<FormId> start_conversation_greeting(Game& game, FormId speaker, FormId listener, std::optional<FormId> topic);

// Says the greeting of the conversation with the player: the line is cut,
// booked as said, timed, its first response said and its result scripts run.
void perform_greeting(Game& game, FormId speaker, FormId topic, FormId info);

// Runs the greeting info's begin (or end) result script on the speaker.
void run_greeting_result(Game& game, FormId speaker, FormId info, FormId topic, bool end);

// While the game lets actors travel, a request for a speaker far from the
// player waits in the pending approaches instead of starting; true when
// it was kept there.
bool defer_far_conversation(Game& game, FormId speaker, std::optional<FormId> topic);

// In another cell (all exterior cells of a worldspace being one place) or
// more than 300 units away; false when either position is unknown.
bool far_from_player(const Game& game, FormId reference);

// The emotion type of the response the actor is saying; 0 when none.
std::uint8_t current_line_emotion(const Game& game, FormId actor);

}  // namespace ziz::game
