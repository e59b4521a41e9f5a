#pragma once
// Requests to play an idle (an IDLE record: an animation file and the
// conditions under which an actor may play it) on a reference: PlayIdle and
// the extender's idle commands, perk effects, AI package procedures and the
// idles of dialogue responses. The game logic plays nothing; it keeps each
// accepted request (the latest 64) in `Game::pending_idles` and reports
// every request.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "ziz/game/runs/idles.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Whether the record's own MODL path ends in ".kf" in any case, as the idle
// tree reads it: no edit, no trimming.
bool idle_record_has_animation_file(const IdleRecord& record);

// Whether the actor may play the idle by its conditions; false for no idle.
bool idle_conditions_pass(Game& game, FormId actor, FormId idle);

// The first idle of the group's subtree the actor may play, depth first: a
// child group is entered only when its own conditions pass.
std::optional<FormId> pick_idle_from_tree(Game& game, FormId actor, FormId group);

// PickIdle: the actor is to choose an idle itself; it is listed once however
// often it asks.
void request_idle_pick(Game& game, FormId actor);

// The speaker's and, with a listener, the listener's idle of one response
// of a dialogue info (by its position in the info's responses).
void play_dialogue_idles(Game& game, FormId speaker, bool has_listener, FormId listener, FormId info,
                         std::size_t response);

}  // namespace ziz::game
