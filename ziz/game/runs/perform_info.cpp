/*
 * Makes a speaker say a dialogue info by turning it into a line in the game's speech list. Lines
 * that stand in the way are cut first, so the new line joins a list already cleared of them. The
 * idles, result scripts and dialogtopic handlers come after the line is stored and can find it
 * there. An info without a record stops everything before the first change.
 */
#include "ziz/game/runs/perform_info.hpp"

#include <algorithm>

#include "ziz/game/data/queries.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/game_ops.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t INFO_RUNS_END_SCRIPT = 0x0008;

// Lines compete when these keys match: a line through 0x90 has key 0x90, a line without `through`
// has its own speaker's id.
FormId partner_key(const SpeechLine& line) { return line.through.value_or(line.speaker); }

// A line through the same partner is cut off, unless it greets or bids
// farewell to the player, which its conversation carries on.
void cut_competing_lines(Game& game, FormId speaker, FormId key) {
  // The speakers are gathered before anything is cut, because erasing a line or running a
  // conversation can change `game.speech` under a loop over it.
  std::vector<FormId> speakers;
  for (const SpeechLine& line : game.speech)
    if (line.speaker != speaker && partner_key(line) == key) speakers.push_back(line.speaker);
  for (FormId s : speakers) {
    // Looked up afresh for each speaker, since handling an earlier one may have moved or removed
    // this line.
    auto it = std::ranges::find_if(game.speech, [&](const SpeechLine& l) { return l.speaker == s && partner_key(l) == key; });
    if (it == game.speech.end()) continue;
    if ((it->greeting || it->farewell) && it->target == PLAYER_REF) {
      run_conversation(game, static_cast<std::size_t>(it - game.speech.begin()));
      continue;
    }
    // Copied before the erase, which ends the life of the element that both events below still
    // describe.
    const SpeechLine line = *it;
    game.speech.erase(it);
    record_event(game, event::ConversationDropped{s, line.info, true});
    if (line.conversation && line.target)
      record_event(game, event::ConversationEnded{"cut", s, *line.target, *line.conversation});
  }
}

void run_result_script(Game& game, std::size_t script, FormId speaker, std::optional<FormId> quest) {
  // A script index past the list, or a script without a display name, gives an empty label; the
  // event is still recorded.
  const std::string label = script < game.data.scripts.size() && game.data.scripts[script].display_name
                                ? *game.data.scripts[script].display_name
                                : std::string();
  record_event(game, event::ResultScriptRun{label, speaker});
  script_index_entry(game, script, ScriptRunContext{speaker, quest});
}

}  // namespace

void perform_info(Game& game, FormId speaker, std::optional<FormId> target, FormId topic, FormId info, InfoMode mode,
                  std::uint32_t conversation, std::optional<FormId> through) {
  const std::optional<DialogueInfoRecord> record = info_to_perform(game, info);
  if (!record) return;
  // The speaker's own line goes here because cut_competing_lines skips every line of this speaker.
  cut_speech(game, speaker);
  cut_competing_lines(game, speaker, through.value_or(speaker));
  book_info_said(game, speaker, info, 0);

  // A conversation line lasts only as long as its first response; the other modes, and an info
  // without responses, take the length of the whole info.
  const double duration = mode == InfoMode::Conversation && !record->responses.empty()
                              ? first_response_length(game, speaker, info)
                              : info_spoken_length(game, speaker, info);
  record_event(game, event::InfoSaid{target, duration, speaker, topic, info});

  if (has_johnny_handler(game, JG_GENERAL_SUBTITLE)) {
    const ScriptValue filter[] = {ScriptValue::ref(speaker)};
    dispatch_jg_event(game, JG_GENERAL_SUBTITLE, filter,
                      {ScriptValue::ref(speaker), ScriptValue::str(record->responses.empty() ? "" : record->responses[0]),
                       ScriptValue::ref(topic)});
  }

  // One flag test decides both whether the end script runs now and what the line records in
  // `end_ran`, so the two agree. Flags 0x0008 set it, flags 0 do not.
  const bool end_ran = (record->flags & INFO_RUNS_END_SCRIPT) != 0;
  SpeechLine line;
  line.speaker = speaker;
  line.target = target;
  line.topic = topic;
  line.info = info;
  line.remaining = duration;
  line.say_to = mode == InfoMode::SayTo;
  line.greeting = mode == InfoMode::Greeting;
  if (mode == InfoMode::Conversation) line.conversation = conversation;
  line.end_ran = end_ran;
  line.through = through;
  game.speech.push_back(std::move(line));

  if (!record->responses.empty()) play_dialogue_idles(game, speaker, target, info, record->first_response);
  if (record->begin_script) run_result_script(game, *record->begin_script, speaker, record->quest);
  if (record->end_script && end_ran) run_result_script(game, *record->end_script, speaker, record->quest);
  dispatch_dialogtopic_event(game, speaker, topic, info);
}

}  // namespace ziz::game
