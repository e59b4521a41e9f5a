// Functions that make actors speak: Say and SayTo (a topic, to nobody or
// to a target) and StartConversation (with the player, or between two
// actors). The dialogue code chooses and performs the line; these check
// their arguments, do not start a line already being spoken and set the
// script's options on the speaker's line.

#include <algorithm>
#include <vector>

#include "ziz/base/result.hpp"
#include "ziz/game/dialogue/conversations.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/families.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/enable.hpp"

namespace ziz::game {

namespace {

// The one who is seen saying the line: the activator it is spoken through,
// else its speaker.
FormId visible_speaker(const SpeechLine& line) { return line.through.value_or(line.speaker); }

bool speaking_topic(const Game& game, FormId actor, FormId topic) {
  return std::ranges::any_of(game.speech, [&](const SpeechLine& line) {
    return visible_speaker(line) == actor && line.topic == topic && !line.conversation && !line.end_ran;
  });
}

SpeechLine* speakers_line(Game& game, FormId actor) {
  auto it = std::ranges::find_if(game.speech, [&](const SpeechLine& line) {
    return line.speaker == actor || line.through == actor;
  });
  return it == game.speech.end() ? nullptr : &*it;
}

CallResult say(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId speaker = ZIZ_TRY(required_calling_ref(call));
  const FormId topic = ZIZ_TRY(arg_form(args, 0));
  const bool started = speaking_topic(game, speaker, topic) || say_topic(game, speaker, std::nullopt, topic);
  if (!started) return ZERO;
  if (SpeechLine* line = speakers_line(game, speaker)) {
    line->force_subtitles = is_on(arg_number_or(args, 1, 0));
    line->two_d = is_on(arg_number_or(args, 3, 0));
  }
  return ZERO;
}

CallResult say_to(Game& game, const ScriptCall& call, CallArgs args) {
  // While a co-op session's moves are replayed, its SayTo lines belong to
  // the replay, not to this game's speech.
  if (game.coop_replay) return ZERO;
  const FormId speaker = ZIZ_TRY(required_calling_ref(call));
  const FormId target = ZIZ_TRY(arg_form(args, 0));
  const FormId topic = ZIZ_TRY(arg_form(args, 1));
  const bool started =
      speaking_topic(game, speaker, topic) || say_topic(game, speaker, target, topic, InfoMode::SayTo);
  if (!started) return ZERO;
  if (const Result<double> look = arg_number(args, 3); look && is_on(*look))
    if (SpeechLine* line = speakers_line(game, speaker)) line->look = SpeechLook::Speaker;
  if (SpeechLine* line = speakers_line(game, speaker)) {
    line->force_subtitles = is_on(arg_number_or(args, 2, 0));
    line->two_d = false;
  }
  return ZERO;
}

void start_with_player(Game& game, FormId speaker, std::optional<FormId> topic) {
  if (game.dialogue_result) {
    game.deferred_conversation = std::pair{speaker, topic};
  } else if (game.dialogue && game.dialogue->topic_list) {
    game.dialogue->then = std::pair{speaker, topic};
  } else if (!defer_far_conversation(game, speaker, topic)) {
    ziz::ignore(start_conversation(game, speaker, topic),
                "a speaker who cannot talk now starts no conversation; the function answers the same");
  }
}

CallResult start_conversation_function(Game& game, const ScriptCall& call, CallArgs args) {
  if (game.coop_replay) return ZERO;
  const FormId speaker = ZIZ_TRY(required_calling_ref(call));
  const FormId target = ZIZ_TRY(arg_form(args, 0));
  if (target == PLAYER_REF) {
    if (const auto enabled = sim::ref_enabled(game.sim, PLAYER_REF); enabled && !*enabled) return ZERO;
    start_with_player(game, speaker, arg_optional_form(args, 1));
    return ZERO;
  }
  if (!start_conversation_greeting(game, speaker, target, arg_optional_form(args, 1))) return ZERO;
  if (!is_on(arg_number_or(args, 4, 1)))
    if (SpeechLine* line = speakers_line(game, speaker)) line->look = SpeechLook::Nobody;
  // The set keeps only actors still seen speaking a conversation line.
  std::erase_if(game.conversation_actors, [&](FormId actor) {
    return actor == speaker || actor == target || std::ranges::none_of(game.speech, [&](const SpeechLine& line) {
             return line.conversation && visible_speaker(line) == actor;
           });
  });
  if (is_on(arg_number_or(args, 5, 0))) {
    game.conversation_actors.insert(speaker);
    game.conversation_actors.insert(target);
  }
  return ZERO;
}

CallResult get_dialogue_emotion(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  return CallValue::num(current_line_emotion(game, actor));
}

constexpr FunctionBinding CONVERSATION_FUNCTIONS[] = {
    {0x1033, say},
    {0x1034, say_to},
    {0x1056, start_conversation_function},
    {0x11B3, get_dialogue_emotion},
};

}  // namespace

FunctionFamily conversation_functions() { return CONVERSATION_FUNCTIONS; }

}  // namespace ziz::game
