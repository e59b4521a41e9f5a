/*
 * Finds a line for a speaker and topic and has it performed. When the voice lookup names a
 * substitute, that actor is tried first, and the original speaker follows if the actor has nothing
 * to say. If neither finds an info, an event is recorded and the topic can be kept in
 * `say_to_unsaid`.
 */
#include "ziz/game/dialogue/say.hpp"

#include <utility>

#include "ziz/game/dialogue/selection.hpp"
#include "ziz/game/dialogue/voices.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/perform_info.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

// Without a target the player counts as the listener for the choice; perform_info still gets the
// empty target.
std::optional<FormId> pick(Game& game, FormId speaker, std::optional<FormId> target, FormId topic, bool strict) {
  const FormId listener = target.value_or(PLAYER_REF);
  if (strict && topic_infos_all_match(game, speaker, topic))
    return pick_say_info_checked(game, speaker, listener, topic);
  return pick_say_info(game, speaker, listener, topic);
}

}  // namespace

std::optional<FormId> say_topic_line(Game& game, FormId speaker, std::optional<FormId> target, FormId topic,
                                     bool remember, bool strict, InfoMode kind) {
  const LineVoice voice = npc_voice_type(game, speaker);
  if (voice.substitute && voice.speaker != speaker) {
    // The actor speaking through the activator is the one whose lines the
    // conditions see while the info is chosen.
    const std::optional<FormId> saved = std::exchange(game.talking_activator_context, voice.speaker);
    const std::optional<FormId> info = pick(game, voice.speaker, target, topic, strict);
    // Put back before the line is performed, and also when no info was found, so the fallback
    // below chooses in the former context.
    game.talking_activator_context = saved;
    if (info) {
      // The actor performs the line; the original speaker goes along as the last argument.
      perform_info(game, voice.speaker, target, topic, *info, kind, 0, speaker);
      return info;
    }
  }
  if (const std::optional<FormId> info = pick(game, speaker, target, topic, strict)) {
    perform_info(game, speaker, target, topic, *info, kind, 0, std::nullopt);
    return info;
  }
  record_event(game, event::NoLineForTopic{speaker, topic});
  if (remember) game.say_to_unsaid.push_back({speaker, topic});
  return std::nullopt;
}

}  // namespace ziz::game
