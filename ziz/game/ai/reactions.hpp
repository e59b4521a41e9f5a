#pragma once
// Combat reaction lines: what an actor that stops fighting forgets, the
// dialogue infos said by a speaker with how often each was said, and the
// short lines actors say in fights.

#include <cstdint>
#include <optional>
#include <string_view>

namespace ziz::game {

struct Game;
struct CombatDialogueSettings;
using FormId = std::uint32_t;

// The actor stops fighting: it no longer flees.
void forget_combat_actor(Game& game, FormId actor);

// Records that `speaker` (0 for none) said `info`; a pair recorded for the
// first time raises the info's count of speakers and answers true.
bool record_said_info(Game& game, FormId speaker, FormId info);

// The speaker says a line of the dialogue topic with that editor id; true
// when a line was said. An editor id that names no topic says nothing.
bool say_topic_by_editor_id(Game& game, FormId speaker, std::optional<FormId> target, std::string_view editor_id);

// The same, only while the speaker is free to speak: no menu open, no
// conversation under way, the speaker neither speaking nor spoken to, and
// alive.
bool say_combat_topic(Game& game, FormId speaker, std::string_view editor_id, std::optional<FormId> target);

// A detection line: held back while the speaker is talking, and while a
// line of the same group was said lately nearby by the speaker or a friend
// of it; "GuardTrespass" is held back by neither.
bool say_detection_topic(Game& game, FormId speaker, std::optional<FormId> target, std::string_view editor_id);

// The actors that see the dead actor react to its death: each of them,
// the player aside, says a line of `topic` ("DeathResponse") to it while
// free to speak.
void death_response_reactions(Game& game, FormId dead, std::string_view topic);

// The combat-dialogue settings, read from the game settings the first time
// they are asked for and kept for the rest of the game.
const CombatDialogueSettings& combat_speak_hit_settings(Game& game);

}  // namespace ziz::game
