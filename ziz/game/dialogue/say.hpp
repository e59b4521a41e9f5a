#pragma once
// The say path: a speaker says a topic (Say and SayTo, combat barks,
// package topics). The voice decides who speaks, the topic's infos are
// chosen for that speaker and the chosen one is performed.

#include <cstdint>
#include <optional>

#include "ziz/game/runs/perform_info.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The info said, or none. A talking activator's actor is tried first, then
// the speaker itself. `strict` chooses without the infos' speaker field
// when every info of the topic is kept from the speaker by it; `remember`
// keeps a topic with nothing to say for later. The line is performed as a
// line of `kind`: a SayTo line is marked as one.
std::optional<FormId> say_topic_line(Game& game, FormId speaker, std::optional<FormId> target, FormId topic,
                                     bool remember, bool strict, InfoMode kind = InfoMode::Plain);

}  // namespace ziz::game
