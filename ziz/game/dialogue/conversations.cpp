/*
 * Opens conversations and says their first line. Both ways in refuse speakers who cannot talk,
 * then pick an info of the topic, and only then perform it. The conversation with the player is
 * the single game.dialogue: start_conversation sets it before perform_greeting fills in its line
 * and runs the result scripts. A line between two actors goes through perform_info instead.
 * current_line_emotion looks at game.dialogue first and then at game.speech, and
 * defer_far_conversation stores requests that should wait for the speaker to come near.
 */
#include "ziz/game/dialogue/conversations.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <ranges>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/dialogue/edits.hpp"
#include "ziz/game/dialogue/said.hpp"
#include "ziz/game/dialogue/selection.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/game_ops.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/runs/perform_info.hpp"
#include "ziz/game/state/conditions.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t INFO_RUNS_END_SCRIPT = 0x0008;
constexpr std::uint8_t INFO_TYPE_CONVERSATION = 1;
constexpr double FAR_DISTANCE = 300;

std::string label(const Game& game, FormId form) { return form_label(game.data, form); }

// HELLO counts only when the topic table holds it.
std::optional<FormId> hello_topic(const Game& game) {
  const std::optional<FormId> hello = form_by_editor_id(game.data, "HELLO");
  if (!hello || !game.data.dialogue_records.contains(*hello)) return std::nullopt;
  return hello;
}

std::uint8_t emotion_type(const snap::DialogueResponse& r) { return r.byte_a; }
std::uint8_t response_number(const snap::DialogueResponse& r) { return r.byte_b; }

// An actor without an entry counts as alive.
bool is_dead(const Game& game, FormId actor) {
  const ActorEntry* e = actor_entry(game, actor);
  return e != nullptr && e->dead;
}

// Presence is tested before the running conversation, so a dead or disabled actor is reported as
// absent even if it is also busy.
Result<void> can_join(const Game& game, FormId actor) {
  if (!ref_is_enabled(game, actor) || is_dead(game, actor))
    return fail_text(fmt::format("{} is not there to talk", label(game, actor)));
  // An actor in a conversation takes no other.
  if (in_conversation(game, actor)) return fail_text(fmt::format("{} is already in a conversation", label(game, actor)));
  return {};
}

// Two references are in one place when their place values are equal; only then can their positions
// be compared.
struct Placement {
  FormId place = 0;  // the cell, or an exterior cell's worldspace
  std::array<float, 3> pos{};
};

// Live state decides when there is any; the placed record is read only for a reference that is not
// live. None when no cell is found.
std::optional<Placement> placement(const Game& game, FormId ref) {
  std::optional<FormId> cell;
  std::array<float, 3> pos{};
  if (const sim::RefState* live = game.sim.live_ref(ref)) {
    cell = live->cell;
    pos = live->pos;
  } else if (const snap::PlacedRef* placed =
                 game.sim.world_data != nullptr ? sim::placed_ref(*game.sim.world_data, ref) : nullptr) {
    cell = placed->cell();
    pos = placed->pos;
  }
  if (!cell) return std::nullopt;
  const std::optional<FormId> worldspace =
      game.sim.world_data != nullptr ? sim::cell_worldspace(*game.sim.world_data, *cell) : std::nullopt;
  // Two exterior cells of one worldspace both give the worldspace and compare as equal. A cell
  // without a worldspace stands for itself.
  return Placement{worldspace.value_or(*cell), pos};
}

// An index out of range or a script without a display name gives an empty name, so the event can
// still be recorded.
std::string script_name(const Game& game, std::size_t script) {
  if (script < game.data.scripts.size() && game.data.scripts[script].display_name)
    return *game.data.scripts[script].display_name;
  return {};
}

}  // namespace

// Returns the info that was performed. The checks run from a running conversation through presence
// and consciousness to the topic and its line, and the first one that fails gives the error text.
Result<FormId> start_conversation(Game& game, FormId speaker, std::optional<FormId> topic) {
  if (game.dialogue)
    return fail_text(fmt::format("a conversation with {} is running", label(game, game.dialogue->actor)));
  const VoicingActor voice = voicing_actor(game, speaker);
  const FormId actor = voice.reference;
  // For a talking activator it is the activator that must be enabled, while death is still tested
  // on the actor. A disabled actor can therefore speak through an enabled activator.
  const FormId present = voice.talking_activator && voice.activator ? *voice.activator : actor;
  if (!ref_is_enabled(game, present) || is_dead(game, actor))
    return fail_text(fmt::format("{} is not there to talk to", label(game, actor)));
  // An actor heard through an activator skips these checks, so it may speak while unconscious or
  // knocked down.
  if (!voice.talking_activator) {
    if (const ActorEntry* e = actor_entry(game, actor)) {
      if (e->unconscious) return fail_text(fmt::format("{} is unconscious", label(game, actor)));
      if (e->knocked_out) {
        const KnockOutCause cause = e->knocked_out->cause;
        // Only these two causes are reported as knocked down; any other cause, such as Fatigue,
        // reads as unconscious.
        const bool down = cause == KnockOutCause::Pushed || cause == KnockOutCause::KnockedDown;
        return fail_text(fmt::format("{} is {}", label(game, actor), down ? "knocked down" : "unconscious"));
      }
    }
  }
  const std::optional<FormId> chosen_topic = topic ? topic : greeting_topic(game.data);
  if (!chosen_topic) return fail_text("the load order has no GREETING topic");

  // The conditions see the actor speaking for its activator while the
  // greeting is chosen.
  game.talking_activator_context = voice.talking_activator ? std::optional(actor) : std::nullopt;
  const std::optional<FormId> info = pick_say_info(game, actor, PLAYER_REF, *chosen_topic);
  // Reset before the result is looked at, so the refusal below does not leave the context set for
  // later conditions.
  game.talking_activator_context.reset();
  if (!info) {
    record_event(game, event::NoLineForTopic{actor, *chosen_topic});
    return fail_text(fmt::format("{} has no line of {} to say", label(game, actor), label(game, *chosen_topic)));
  }

  ++game.conversations_started;
  DialogueState state;
  state.actor = actor;
  if (voice.talking_activator) state.through = voice.activator;
  // Must be set before perform_greeting, which stores the line only when there is a conversation
  // to store it in.
  game.dialogue = std::move(state);
  // This start answers the speaker's waiting request, so the request must not remain and open a
  // second conversation later.
  game.pending_approaches.erase(actor);
  actor_entry_mut(game, actor).talked_to_pc = true;
  record_event(game, event::ConversationStarted{actor, *chosen_topic});
  perform_greeting(game, actor, *chosen_topic, *info);
  return *info;
}

// Works without a running conversation too: the events, idles and scripts still happen and only
// the dialogue line is left out. An unknown info does nothing.
void perform_greeting(Game& game, FormId speaker, FormId topic, FormId info) {
  const InfoView record_view = dialogue_info_lookup(game, info);
  const snap::DialogueInfo* record = record_view.get();
  if (record == nullptr) return;
  // Cut before the new line is booked, so the speaker's earlier speech does not run on beside the
  // greeting.
  cut_speech(game, speaker);
  record_said_info(game, speaker, info, true);
  // The topics a said line names (its add-topics list) become known to the
  // player, at the front; each one new to the player is an event.
  const std::vector<FormId> add_topics = record->list_4;
  for (FormId added : add_known_topics(game.player.topics, add_topics))
    record_event(game, event::TopicAdded{speaker, added});

  // Holds storage indices in speaking order. Responses stored with the numbers 2, 1 give {1, 0},
  // so front() is the one said first, which need not be the one stored first.
  const std::vector<std::size_t> order = ordered_response_indices(*record);
  const double line = line_duration(game, speaker, info);
  // A line without responses lasts its whole duration as if it were one response.
  const double first = order.empty() ? line : response_duration(game, speaker, info, order.front());
  record_event(game, event::InfoSaid{PLAYER_REF, line, speaker, topic, info});
  if (game.dialogue) {
    // The 0 is a position in the speaking order, not a storage index; current_line_emotion relies
    // on this.
    game.dialogue->line = DialogueLine{topic, info, 0, first};
    game.dialogue->choices.clear();
    ++game.dialogue->lines;
  }

  if (!order.empty()) {
    const snap::DialogueResponse& r = record->responses[order.front()];
    // The durations run parallel to the stored responses but may be fewer; a missing one counts as
    // length 0.
    const std::uint64_t length = order.front() < record->durations.size() ? record->durations[order.front()] : 0;
    record_event(game, event::ResponseSaid{length, first, speaker, info, response_number(r), emotion_type(r)});
    if (has_johnny_handler(game, JG_NPC_RESPONSE)) {
      // Handlers are filtered by emotion type, so one registered for emotion 5 does not hear a
      // response of emotion 3.
      const ScriptValue filter[] = {ScriptValue::num(emotion_type(r))};
      dispatch_jg_event(game, JG_NPC_RESPONSE, filter,
                        {ScriptValue::str(r.text_a), ScriptValue::str(""), ScriptValue::num(emotion_type(r)),
                         ScriptValue::num(r.signed_value), ScriptValue::num(response_number(r))});
    }
    play_dialogue_idles(game, speaker, PLAYER_REF, info, order.front());
  }

  run_greeting_result(game, speaker, info, topic, false);
  // With this flag the end script follows the begin script at once. Both run after the line is
  // stored, so they see the conversation with its current line.
  if ((record->flags & INFO_RUNS_END_SCRIPT) != 0) run_greeting_result(game, speaker, info, topic, true);
  dispatch_dialogtopic_event(game, speaker, topic, info);
}

// An info without a script for the asked end does nothing and records no event.
void run_greeting_result(Game& game, FormId speaker, FormId info, FormId topic, bool end) {
  const InfoView record_view = dialogue_info_lookup(game, info);
  const snap::DialogueInfo* record = record_view.get();
  if (record == nullptr) return;
  const std::optional<std::uint64_t> script = end ? record->value_b : record->value_a;
  if (!script) return;
  const auto index = static_cast<std::size_t>(*script);
  record_event(game, event::ResultScriptRun{script_name(game, index), speaker});
  // The previous context is put back afterwards, so a result script run inside another one leaves
  // the outer script's topic and end flag intact.
  const auto saved = std::exchange(game.dialogue_result, std::pair{topic, end});
  script_index_entry(game, index, ScriptRunContext{speaker, info_quest(*record)});
  game.dialogue_result = saved;
}

Result<FormId> start_conversation_greeting(Game& game, FormId speaker, FormId listener, std::optional<FormId> topic) {
  // Tested first, so an actor addressing itself gets this error whatever its state is.
  if (speaker == listener) return fail_text(fmt::format("{} cannot talk to itself", label(game, speaker)));
  ZIZ_TRY(can_join(game, speaker));
  ZIZ_TRY(can_join(game, listener));
  const std::optional<FormId> hello = hello_topic(game);
  const std::optional<FormId> chosen_topic = topic ? topic : hello;
  if (!chosen_topic) return fail_text("the load order has no HELLO topic");

  // An opening line is a conversation line; a HELLO line that other topics
  // lead to answers them and opens nothing.
  const bool from_hello = chosen_topic == hello;
  const auto opens = [&](FormId, const snap::DialogueInfo& info) {
    return info.kind == INFO_TYPE_CONVERSATION && !(from_hello && !info.link_from_topics.empty());
  };
  std::optional<FormId> info;
  {
    // The inner block ends the cache scope once the line is picked, before any event is recorded
    // or the line performed.
    const QuestCacheScope cache(game);
    info = pick_topic_info(game, speaker, listener, topic_infos_by_priority(game.data, *chosen_topic), CHECK_ALL, opens);
  }
  if (!info) {
    record_event(game, event::NoLineForTopic{speaker, *chosen_topic});
    return fail_text(fmt::format("{} has no line of {} to say to {}", label(game, speaker), label(game, *chosen_topic),
                                 label(game, listener)));
  }
  record_event(game, event::GreetingChosen{speaker, listener, *chosen_topic});
  perform_info(game, speaker, listener, *chosen_topic, *info, InfoMode::Conversation, 1, std::nullopt);
  return *info;
}

// False tells the caller that nothing was stored. Each speaker has one waiting request, and a
// newer one replaces its topic.
bool defer_far_conversation(Game& game, FormId speaker, std::optional<FormId> topic) {
  if (!game.config.package_updates || game.dialogue || !far_from_player(game, speaker)) return false;
  game.pending_approaches.insert_or_assign(speaker, topic);
  return true;
}

bool far_from_player(const Game& game, FormId reference) {
  const std::optional<Placement> at = placement(game, reference);
  const std::optional<Placement> player = placement(game, PLAYER_REF);
  if (!at || !player) return false;
  // Positions in different places have no common origin, so the distance is not even computed.
  if (at->place != player->place) return true;
  double squared = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const double d = static_cast<double>(at->pos[i]) - static_cast<double>(player->pos[i]);
    squared += d * d;
  }
  // The limit itself is still near: an offset of (180, 240, 0) gives exactly 300 and returns
  // false.
  return std::sqrt(squared) > FAR_DISTANCE;
}

std::uint8_t current_line_emotion(const Game& game, FormId actor) {
  if (game.dialogue && game.dialogue->line && game.dialogue->actor == actor) {
    const InfoView record_view = dialogue_info_lookup(game, game.dialogue->line->info);
    const snap::DialogueInfo* record = record_view.get();
    if (record == nullptr) return 0;
    const std::vector<std::size_t> order = ordered_response_indices(*record);
    // The stored position goes through the speaking order to find the response; a position past
    // the last one gives 0.
    const std::uint64_t at = game.dialogue->line->response;
    return at < order.size() ? emotion_type(record->responses[order[static_cast<std::size_t>(at)]]) : 0;
  }
  // Only the actor's first entry in the speech list counts.
  const auto line = std::ranges::find(game.speech, actor, &SpeechLine::speaker);
  if (line == game.speech.end()) return 0;
  const InfoView record_view = dialogue_info_lookup(game, line->info);
  const snap::DialogueInfo* record = record_view.get();
  if (record == nullptr || record->responses.empty()) return 0;
  // A spoken line says its first response: nothing moves it on.
  return emotion_type(record->responses[ordered_response_indices(*record).front()]);
}

}  // namespace ziz::game
